#pragma once

// The window manager's frame around each client: the child of the root that holds it, whose contents
// (decorations included) are what a picture of the window shows. Found for many clients at once, one
// level of the tree per round trip. And what lies over such a frame on the screen.

#include "platform/x11/X11Connection.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillmar {

struct X11FrameWindow {
    xcb_window_t window = XCB_NONE;
    // The client it holds (the frame itself when not reparented), its rectangle in the frame's coordinates
    // (whose origin lies inside the frame's border), its own border left out.
    xcb_window_t client = XCB_NONE;
    std::int32_t clientX = 0;
    std::int32_t clientY = 0;
    std::int32_t clientWidth = 0;
    std::int32_t clientHeight = 0;
    // The outer corner (border included) in root coordinates.
    std::int32_t x = 0;
    std::int32_t y = 0;
    // Border included: the size of the window's pixmap.
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t border = 0;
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

// The child of the root that holds each client: its frame, or the client itself when the manager has
// not reparented it. Asked, then read, so the questions travel with others: each client's parent, and
// the contents of the root's children that may be frames. That settles a client nested up to two deep in
// its frame in that one round trip (openbox, xfwm4 and fluxbox put it in the frame, icewm in a container
// inside it); a deeper one costs a round trip a level.
struct X11TopLevelQuestions {
    std::vector<xcb_window_t> clients;
    std::vector<xcb_query_tree_cookie_t> parents;
    std::vector<xcb_window_t> frames;
    std::vector<xcb_query_tree_cookie_t> contents;
};

// `frames`: the children of the root that may hold these clients.
X11TopLevelQuestions askTopLevels(X11Connection& connection, std::vector<xcb_window_t> clients,
                                  std::vector<xcb_window_t> frames);
// One entry per client asked about, in order; none for a client that is gone.
std::vector<std::optional<xcb_window_t>> topLevels(X11Connection& connection,
                                                   const X11TopLevelQuestions& questions);

// A child of the root that draws on the screen (mapped, not input-only), with its outer rectangle in
// root coordinates, border included.
struct X11ScreenWindow {
    xcb_window_t window = XCB_NONE;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t border = 0;
};

struct X11WindowsAbove {
    // The root's size now.
    std::int32_t rootWidth = 0;
    std::int32_t rootHeight = 0;
    // Per child asked for, the windows that draw on the screen stacked over it, lowest first; for one that
    // is no child of the root (any more), every such window.
    std::vector<std::vector<X11ScreenWindow>> above;
};

// What lies over each of these children of the root. One read of the root and its children, and one
// batch of reads of the windows over the lowest.
X11WindowsAbove readWindowsAbove(X11Connection& connection, const std::vector<xcb_window_t>& children);

} // namespace quillmar
