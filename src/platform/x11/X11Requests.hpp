#pragma once

// Requests to the window manager about other clients' windows. They go as EWMH client messages with
// source indication 2 (a pager or tool acting for the user), which window managers honour without the
// focus-stealing checks they apply to applications. All are asynchronous: the manager applies them
// later, and callers read the result back.

#include "models/Rect.hpp"
#include "platform/x11/X11Connection.hpp"
#include "platform/x11/X11Frame.hpp"

#include <cstdint>
#include <optional>

namespace quillmar {

// Moves the outer frame's top-left corner to `frameOrigin` and/or sizes the client to `clientSize`,
// north-west gravity.
void requestMoveResize(X11Connection& connection, xcb_window_t window, std::optional<Point> frameOrigin,
                       std::optional<Size> clientSize);

// Raises without focusing.
void requestRaise(X11Connection& connection, xcb_window_t window);

// Raises and focuses, switching to the window's desktop first when it is elsewhere (managers only mark
// such a window as wanting attention otherwise). `time` is the time of the last event received.
void requestActivate(X11Connection& connection, xcb_window_t window, xcb_window_t currentlyActive,
                     std::optional<std::uint32_t> switchToDesktop, xcb_timestamp_t time);

// Unminimizes without focusing. Mapping an iconic client asks for the normal state (ICCCM), but some
// managers also focus a window restored that way; asking first to drop the hidden state restores it
// quietly where the manager honours that, and the map then finds it already restored.
void requestUnminimize(X11Connection& connection, xcb_window_t window);

// Places the outer frame: its top-left corner at `frameOrigin`, and the client sized so that with the
// window's current `extents` the frame is `frameSize`.
void requestPlaceFrame(X11Connection& connection, xcb_window_t window, std::optional<Point> frameOrigin,
                       std::optional<Size> frameSize, const FrameExtents& extents);

// Drops the maximized state: managers keep a maximized window maximized by re-maximizing it wherever it
// lands, and its borders change with it.
void requestRelease(X11Connection& connection, xcb_window_t window);

void requestMinimize(X11Connection& connection, xcb_window_t window);

} // namespace quillmar
