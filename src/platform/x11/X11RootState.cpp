/*
 * Reads the window manager's root properties and decides whether they can still be believed. The
 * requests go out together before the first reply is awaited, including a question to the check
 * window the caller remembers. Client list and active window survive only when the check window
 * the root names also names itself.
 */
#include "platform/x11/X11RootState.hpp"

#include "platform/x11/X11Replies.hpp"

namespace quillmar {

X11RootState readRootState(X11Connection& x, xcb_window_t& knownCheck) {
    xcb_connection_t* c = x.xcb();
    auto& e = x.ewmh();
    const xcb_window_t root = x.root();
    auto check = requestProperty(c, root, e._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1);
    auto clients = requestProperty(c, root, e._NET_CLIENT_LIST, XCB_ATOM_WINDOW, 1u << 16);
    auto active = requestProperty(c, root, e._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 1);
    auto desktop = requestProperty(c, root, e._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
    auto checkOf = [&](xcb_window_t w) {
        return requestProperty(c, w, e._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1);
    };
    std::optional<xcb_get_property_cookie_t> guessed;
    if (knownCheck != XCB_NONE)
        guessed = checkOf(knownCheck);

    X11RootState state;
    auto checkWindow = firstCardinal(propertyReply(c, check).get()).value_or(XCB_NONE);
    state.clients = cardinals(propertyReply(c, clients).get());
    state.active = firstCardinal(propertyReply(c, active).get()).value_or(XCB_NONE);
    state.currentDesktop = firstCardinal(propertyReply(c, desktop).get());
    std::optional<std::uint32_t> own;
    if (guessed)
        own = firstCardinal(propertyReply(c, *guessed).get());

    // A manager that exited leaves its root properties behind; its check window names itself only while
    // it runs.
    if (checkWindow != XCB_NONE) {
        // If the caller passed 7 and the root still names 7, `own` already holds the answer; if
        // the root now names 9, that answer is about another window and 9 must be asked.
        if (checkWindow != knownCheck)
            own = firstCardinal(propertyReply(c, checkOf(checkWindow)).get());
        state.managerRunning = own && *own == checkWindow;
    }
    // Forgotten when no manager runs, so that the next call does not ask a dead window.
    knownCheck = state.managerRunning ? checkWindow : XCB_NONE;
    if (!state.managerRunning) {
        state.clients.clear();
        state.active = XCB_NONE;
    }
    return state;
}

X11RootState readRootState(X11Connection& x) {
    xcb_window_t unknown = XCB_NONE;
    return readRootState(x, unknown);
}

bool onDesktop(std::optional<std::uint32_t> desktop, std::optional<std::uint32_t> currentDesktop) {
    if (!desktop || !currentDesktop)
        return true;
    // 0xFFFFFFFF is EWMH's value for a window on all desktops.
    return *desktop == 0xFFFFFFFFu || *desktop == *currentDesktop;
}

} // namespace quillmar
