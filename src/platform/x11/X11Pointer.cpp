/*
 * Sends a pointer query and collects its answer in separate steps, so that other requests can
 * travel in between; buttons, modifiers and location all come from such a reply.
 */
#include "platform/x11/X11Pointer.hpp"

#include "platform/x11/X11Input.hpp"

namespace quillmar {

xcb_query_pointer_cookie_t X11Pointer::ask() {
    return xcb_query_pointer(desktop_.requests().xcb(), desktop_.requests().root());
}

XReply<xcb_query_pointer_reply_t> X11Pointer::answer(xcb_query_pointer_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    XReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(desktop_.requests().xcb(), cookie, &error));
    // The error stays null on success, and freeing null does nothing.
    std::free(error);
    return reply;
}

std::uint16_t X11Pointer::state() {
    auto reply = answer(ask());
    // A failed query reads as no button and no modifier held.
    return reply ? reply->mask : 0;
}

Point X11Pointer::location() {
    // Asked first, so that a pass that must read the monitors still costs one round trip in all.
    const xcb_query_pointer_cookie_t cookie = ask();
    const Rect primary = desktop_.pass().primaryBounds();
    auto reply = answer(cookie);
    // Without a reply the answer is the default point, which a caller cannot tell from a real
    // position.
    if (!reply)
        return Point{};
    return X11Input::flipped(Point{static_cast<double>(reply->root_x), static_cast<double>(reply->root_y)},
                             primary);
}

std::uint32_t X11Pointer::pressedButtons() {
    return X11Input::pressedButtons(state());
}

std::uint32_t X11Pointer::modifierFlags() {
    return static_cast<std::uint32_t>(X11Input::eventFlags(state()));
}

} // namespace quillmar
