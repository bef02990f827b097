#include "platform/x11/X11RootState.hpp"

#include "platform/x11/X11Replies.hpp"

namespace quillmar {

X11RootState readRootState(X11Connection& x) {
    xcb_connection_t* c = x.xcb();
    auto& e = x.ewmh();
    const xcb_window_t root = x.root();
    auto check = requestProperty(c, root, e._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1);
    auto clients = requestProperty(c, root, e._NET_CLIENT_LIST, XCB_ATOM_WINDOW, 1u << 16);
    auto stacking = requestProperty(c, root, e._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, 1u << 16);
    auto active = requestProperty(c, root, e._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 1);
    auto desktop = requestProperty(c, root, e._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);

    X11RootState state;
    auto checkWindow = firstCardinal(propertyReply(c, check).get());
    state.clients = cardinals(propertyReply(c, clients).get());
    state.stacking = cardinals(propertyReply(c, stacking).get());
    state.active = firstCardinal(propertyReply(c, active).get()).value_or(XCB_NONE);
    state.currentDesktop = firstCardinal(propertyReply(c, desktop).get());

    // A manager that exited leaves its root properties behind; its check window names itself only while
    // it runs.
    if (checkWindow && *checkWindow != XCB_NONE) {
        auto own = firstCardinal(
            propertyReply(c, requestProperty(c, *checkWindow, e._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1))
                .get());
        state.managerRunning = own && *own == *checkWindow;
    }
    if (!state.managerRunning) {
        state.clients.clear();
        state.stacking.clear();
        state.active = XCB_NONE;
    }
    return state;
}

bool onDesktop(std::optional<std::uint32_t> desktop, std::optional<std::uint32_t> currentDesktop) {
    if (!desktop || !currentDesktop)
        return true;
    return *desktop == 0xFFFFFFFFu || *desktop == *currentDesktop;
}

} // namespace quillmar
