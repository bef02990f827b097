#pragma once

// Front to back as the server stacks the windows, which is what the user sees: the root's children,
// bottom to top, each client at the place of the child of the root that holds it (its frame, or the
// client itself when the manager has not reparented it). Managers publish a stacking list of their own,
// but not all keep it current (fluxbox never changes it; icewm not when a click raises a window).

#include "platform/x11/X11Connection.hpp"

#include <optional>
#include <vector>

namespace quillmar {

// The root's children, bottom to top: asked, then read, so the question travels with others.
xcb_query_tree_cookie_t requestRootChildren(X11Connection& connection);
std::vector<xcb_window_t> rootChildrenReply(X11Connection& connection, xcb_query_tree_cookie_t cookie);

struct X11StackedClient {
    xcb_window_t client = XCB_NONE;
    // The child of the root that holds it; XCB_NONE when it was not found.
    xcb_window_t topLevel = XCB_NONE;
    // Mapped, and all that holds it: on screen unless a desktop or minimizing hides it otherwise.
    bool shown = false;
};

// The clients front to back by their top-level windows' places among `rootChildren` (bottom to top):
// those shown first, then the others (minimized, on other desktops) in the server's order too, which
// keeps their stacking from when they were last shown, then those whose top-level window is not among
// the children, in the order given. Clients sharing a top-level window (tabs) keep the order given.
std::vector<xcb_window_t> frontToBack(const std::vector<xcb_window_t>& rootChildren,
                                      const std::vector<X11StackedClient>& clients);

} // namespace quillmar
