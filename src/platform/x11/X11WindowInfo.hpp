#pragma once

// What the backend reads about one client window, as a value. Each group of fields is read only when
// asked for; the reads for many windows are sent together and their replies collected afterwards, so a
// discovery costs one round trip, not one per window and attribute.

#include "models/Rect.hpp"
#include "platform/AXSizeConstraints.hpp"
#include "platform/ResizeAbility.hpp"
#include "platform/x11/X11Connection.hpp"
#include "platform/x11/X11Frame.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

enum class X11WindowType {
    normal,
    dialog,
    utility,
    toolbar,
    menu,
    splash,
    dock,
    desktop,
    notification,
    other
};

struct X11WindowState {
    bool hidden = false;
    bool fullscreen = false;
    bool maximizedVertically = false;
    bool maximizedHorizontally = false;
    bool above = false;
    bool below = false;
    bool sticky = false;
    bool modal = false;
    bool skipTaskbar = false;

    // On either axis: managers mark the windows they tile to a side or a corner this way too.
    bool maximized() const { return maximizedVertically || maximizedHorizontally; }
};

struct X11SizeHints {
    std::optional<Size> minimum;
    std::optional<Size> maximum;
    std::optional<Size> increment;
    // The size the steps count from; the manager takes it for the minimum when there is none.
    std::optional<Size> base;
};

// The window manager's allowed actions that matter here; absent when it publishes none.
struct X11AllowedActions {
    bool move = false;
    bool resize = false;
};

namespace X11Fields {
inline constexpr unsigned geometry = 1;   // client rectangle in root coordinates and frame extents
inline constexpr unsigned identity = 2;   // pid
inline constexpr unsigned title = 4;      // title
inline constexpr unsigned status = 8;     // state, type, desktop, map state, opacity
inline constexpr unsigned abilities = 16; // transient-for, allowed actions, size hints
inline constexpr unsigned naming = 32;    // class and role
inline constexpr unsigned all = 63;
// Whether the manager treats it as a client's top-level window (WM_STATE, not override-redirect); only
// what adopting a listed id needs, so not part of `all`.
inline constexpr unsigned topLevel = 64;
} // namespace X11Fields

struct X11WindowInfo {
    xcb_window_t window = XCB_NONE;

    Rect client;
    FrameExtents extents;

    std::optional<std::int32_t> pid;
    std::string className;
    std::string role;

    std::optional<std::string> title;

    X11WindowState state;
    X11WindowType type = X11WindowType::normal;
    xcb_window_t transientFor = XCB_NONE;
    std::optional<X11AllowedActions> allowedActions;
    X11SizeHints sizeHints;
    // 0xFFFFFFFF on every desktop; none when the window manager put it on none.
    std::optional<std::uint32_t> desktop;
    bool viewable = false;
    bool overrideRedirect = false;
    std::optional<double> opacity;
    // Read with `topLevel`.
    bool hasWMState = false;

    Rect frame() const { return outerFrame(client, extents); }
};

// What a client's size hints (in client sizes) allow of its outer frame: the bounds grown by the
// extents, the steps as they are; none when the hints limit nothing.
std::optional<AXSizeConstraints> frameConstraints(const X11SizeHints& hints, const FrameExtents& extents);

// What the window's manager and its size hints tell of resizing it. Placing releases the maximized
// (or tiled) state, not the full-screen one.
ResizeAbility resizeAbility(const X11WindowInfo& info);

// The owner of a window: what the server knows of the connection's peer, else the pid the client
// claims, but only when it also names this machine as its host (a remote client's pid names some other
// machine's process, and may name ours).
std::optional<std::int32_t> ownerPID(std::optional<std::uint32_t> fromServer,
                                     std::optional<std::uint32_t> claimed,
                                     const std::optional<std::string>& clientMachine,
                                     const std::string& hostName);

// One entry per window, in order; none for a window that no longer exists.
std::vector<std::optional<X11WindowInfo>>
readWindows(X11Connection& connection, const std::vector<xcb_window_t>& windows, unsigned fields);

std::optional<X11WindowInfo> readWindow(X11Connection& connection, xcb_window_t window, unsigned fields);

// The same with fields of each window's own, still in one batch.
struct X11WindowRead {
    xcb_window_t window = XCB_NONE;
    unsigned fields = 0;
};
std::vector<std::optional<X11WindowInfo>> readWindows(X11Connection& connection,
                                                      const std::vector<X11WindowRead>& reads);

} // namespace quillmar
