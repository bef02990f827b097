/*
 * Asks the window manager to change windows through client messages sent to the root window. The
 * request functions pack their fields in the order EWMH or ICCCM defines, queue them through
 * sendToRoot and flush, so that they leave at once. No reply is awaited: returning means the
 * change was asked for, not that it happened.
 */
#include "platform/x11/X11Requests.hpp"

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cmath>

namespace quillmar {

namespace {

constexpr std::uint32_t sourcePager = 2;

void sendToRoot(X11Connection& x, xcb_window_t window, xcb_atom_t type, std::uint32_t d0,
                std::uint32_t d1 = 0, std::uint32_t d2 = 0, std::uint32_t d3 = 0, std::uint32_t d4 = 0) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
    event.data.data32[4] = d4;
    // Window managers select these masks on the root, so the event reaches them there while its
    // window field names the target.
    xcb_send_event(x.xcb(), 0, x.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

std::uint32_t coordinate(double value) {
    // Goes through a signed integer because converting a negative double straight to unsigned is
    // undefined: -10.4 becomes -10, sent as 0xFFFFFFF6.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(value)));
}

} // namespace

void requestMoveResize(X11Connection& x, xcb_window_t window, std::optional<Point> frameOrigin,
                       std::optional<Size> clientSize) {
    // Gravity fills the low byte, the bits from 8 say which values count, and the source starts at
    // bit 12. A move alone gives 0x2301, so the zero sizes are ignored.
    std::uint32_t flags = XCB_GRAVITY_NORTH_WEST | (sourcePager << 12);
    std::uint32_t values[4] = {0, 0, 0, 0};
    if (frameOrigin) {
        flags |= XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y;
        values[0] = coordinate(frameOrigin->x);
        values[1] = coordinate(frameOrigin->y);
    }
    if (clientSize) {
        flags |= XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT;
        // X windows cannot have a zero width or height, so anything smaller becomes 1.
        values[2] = coordinate(std::max(1.0, clientSize->width));
        values[3] = coordinate(std::max(1.0, clientSize->height));
    }
    sendToRoot(x, window, x.ewmh()._NET_MOVERESIZE_WINDOW, flags, values[0], values[1], values[2], values[3]);
    x.flush();
}

void requestRaise(X11Connection& x, xcb_window_t window) {
    sendToRoot(x, window, x.ewmh()._NET_RESTACK_WINDOW, sourcePager, XCB_NONE, XCB_STACK_MODE_ABOVE);
    x.flush();
}

void requestActivate(X11Connection& x, xcb_window_t window, xcb_window_t currentlyActive,
                     std::optional<std::uint32_t> switchToDesktop, xcb_timestamp_t time) {
    auto& e = x.ewmh();
    // Sent before the activation, so that the manager handles the desktop switch first.
    if (switchToDesktop)
        sendToRoot(x, x.root(), e._NET_CURRENT_DESKTOP, *switchToDesktop, time);
    sendToRoot(x, window, e._NET_ACTIVE_WINDOW, sourcePager, time, currentlyActive);
    x.flush();
}

void requestUnminimize(X11Connection& x, xcb_window_t window) {
    auto& e = x.ewmh();
    sendToRoot(x, window, e._NET_WM_STATE, XCB_EWMH_WM_STATE_REMOVE, e._NET_WM_STATE_HIDDEN, 0, sourcePager);
    // Mapping is the ICCCM way out of the iconic state, whatever the manager does with the message
    // above.
    xcb_map_window(x.xcb(), window);
    x.flush();
}

void requestPlaceFrame(X11Connection& x, xcb_window_t window, std::optional<Point> frameOrigin,
                       std::optional<Size> frameSize, const FrameExtents& extents) {
    std::optional<Size> clientSize;
    // The message carries the client's size, so the decorations are taken off first; without a
    // frame size the window keeps its own.
    if (frameSize)
        clientSize = clientSizeFor(*frameSize, extents);
    requestMoveResize(x, window, frameOrigin, clientSize);
}

void requestRelease(X11Connection& x, xcb_window_t window) {
    auto& e = x.ewmh();
    // One message can name two states, so both directions are released together.
    sendToRoot(x, window, e._NET_WM_STATE, XCB_EWMH_WM_STATE_REMOVE, e._NET_WM_STATE_MAXIMIZED_VERT,
               e._NET_WM_STATE_MAXIMIZED_HORZ, sourcePager);
    x.flush();
}

void requestMinimize(X11Connection& x, xcb_window_t window) {
    sendToRoot(x, window, x.atoms().wmChangeState, XCB_ICCCM_WM_STATE_ICONIC);
    x.flush();
}

} // namespace quillmar
