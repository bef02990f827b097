#include "platform/x11/X11Requests.hpp"

#include "platform/x11/X11Replies.hpp"
#include "platform/x11/X11WindowInfo.hpp"

#include <poll.h>
#include <xcb/xcb_icccm.h>

#include <chrono>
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
    xcb_send_event(x.xcb(), 0, x.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

std::uint32_t coordinate(double value) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(value)));
}

} // namespace

void requestMoveResize(X11Connection& x, xcb_window_t window, std::optional<Point> frameOrigin,
                       std::optional<Size> clientSize) {
    std::uint32_t flags = XCB_GRAVITY_NORTH_WEST | (sourcePager << 12);
    std::uint32_t values[4] = {0, 0, 0, 0};
    if (frameOrigin) {
        flags |= XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y;
        values[0] = coordinate(frameOrigin->x);
        values[1] = coordinate(frameOrigin->y);
    }
    if (clientSize) {
        flags |= XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT;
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
                     std::optional<std::uint32_t> switchToDesktop) {
    auto& e = x.ewmh();
    const xcb_timestamp_t time = serverTime(x);
    if (switchToDesktop)
        sendToRoot(x, x.root(), e._NET_CURRENT_DESKTOP, *switchToDesktop, time);
    sendToRoot(x, window, e._NET_ACTIVE_WINDOW, sourcePager, time, currentlyActive);
    x.flush();
}

void requestUnminimize(X11Connection& x, xcb_window_t window) {
    auto& e = x.ewmh();
    sendToRoot(x, window, e._NET_WM_STATE, XCB_EWMH_WM_STATE_REMOVE, e._NET_WM_STATE_HIDDEN, 0, sourcePager);
    xcb_map_window(x.xcb(), window);
    x.flush();
}

bool requestPlaceFrame(X11Connection& x, xcb_window_t window, std::optional<Point> frameOrigin,
                       std::optional<Size> frameSize) {
    auto info = readWindow(x, window, X11Fields::geometry | X11Fields::status);
    if (!info)
        return false;
    // Managers keep a maximized window maximized by re-maximizing it wherever it lands.
    if (info->state.maximizedVertically || info->state.maximizedHorizontally) {
        auto& e = x.ewmh();
        sendToRoot(x, window, e._NET_WM_STATE, XCB_EWMH_WM_STATE_REMOVE, e._NET_WM_STATE_MAXIMIZED_VERT,
                   e._NET_WM_STATE_MAXIMIZED_HORZ, sourcePager);
        x.flush();
        // Done once the state is gone and the borders were redrawn for it: the manager drops the state
        // and resizes the client before it publishes the new extents. A manager whose borders do not
        // change costs the whole (short) wait.
        FrameExtents maximizedExtents = info->extents;
        auto released = [&] {
            const bool stillMaximized = info->state.maximizedVertically || info->state.maximizedHorizontally;
            if (stillMaximized)
                maximizedExtents = info->extents;
            return !stillMaximized && info->extents != maximizedExtents;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (!released() && std::chrono::steady_clock::now() < deadline) {
            ::poll(nullptr, 0, 1);
            info = readWindow(x, window, X11Fields::geometry | X11Fields::status);
            if (!info)
                return false;
        }
    }
    std::optional<Size> clientSize;
    if (frameSize)
        clientSize = clientSizeFor(*frameSize, info->extents);
    requestMoveResize(x, window, frameOrigin, clientSize);
    return true;
}

void requestMinimize(X11Connection& x, xcb_window_t window) {
    sendToRoot(x, window, x.atoms().wmChangeState, XCB_ICCCM_WM_STATE_ICONIC);
    x.flush();
}

xcb_timestamp_t serverTime(X11Connection& x) {
    // Appending nothing to a property of our own window still makes the server report the change,
    // stamped with its time.
    const xcb_window_t own = x.ownWindow();
    xcb_change_property(x.xcb(), XCB_PROP_MODE_APPEND, own, x.atoms().timestamp, XCB_ATOM_INTEGER, 32, 0,
                        nullptr);
    x.flush();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x.xcb())) {
            XReply<xcb_generic_event_t> owned(event);
            if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
                continue;
            auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (notify->window == own && notify->atom == x.atoms().timestamp)
                return notify->time;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || x.broken())
            return XCB_CURRENT_TIME;
        pollfd descriptor{xcb_get_file_descriptor(x.xcb()), POLLIN, 0};
        ::poll(&descriptor, 1, static_cast<int>(left.count()));
    }
}

} // namespace quillmar
