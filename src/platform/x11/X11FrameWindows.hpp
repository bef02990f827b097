#pragma once

// The window manager's frame around each client: the child of the root that holds it, whose contents
// (decorations included) are what a picture of the window shows. Found for many clients at once, one
// level of the tree per round trip.

#include "platform/x11/X11Connection.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillmar {

struct X11FrameWindow {
    xcb_window_t window = XCB_NONE;
    // Border included: the size of the window's pixmap.
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t depth = 0;
    xcb_visualid_t visual = 0;
    bool viewable = false;
};

// One entry per client, in order; none for a client that is gone. A client the manager has not
// reparented is its own frame.
std::vector<std::optional<X11FrameWindow>> readFrameWindows(X11Connection& connection,
                                                            const std::vector<xcb_window_t>& clients);

// The windows that hold each client, below the root: its parent first, its frame last (a manager may
// keep the client in containers inside the frame). One entry per client, in order; none for a client
// that is gone, and empty for one the manager has not reparented.
std::vector<std::optional<std::vector<xcb_window_t>>> readAncestors(X11Connection& connection,
                                                                    const std::vector<xcb_window_t>& clients);

} // namespace quillmar
