#pragma once

// A window manager's frame redirected off screen for as long as the object lives. The server fills the
// frame's new pixmap with what the screen showed there, whatever covered the frame included, and asks
// the frame's windows to draw again what was hidden; until they have, those parts of the pixmap show
// other windows (a panel laid over it, a window above it), or nothing of the screen at all. So the parts
// hidden at the redirection, by the windows stacked over the frame or by the screen's edges, are noted,
// and what is drawn there from then on (Damage) is taken off them: the pixmap is the frame's own once
// nothing of them is left.
//
// The client is redirected on its own too while that is followed, and first: what the manager or the
// server draws on the frame (a border, decorations laid out again) is reported over the client's area as
// well, and must not pass for the client's drawing. The frame's redirection reports the client's hidden
// parts as drawn too, whatever the client drew meanwhile, so that report is dropped and the server is
// made to expose those parts once more. Inside the client counts what the server paints there then (its
// background) and what the client draws since, however soon it answers; outside it, what is painted on
// the frame from the frame's redirection on. No other client is held meanwhile.
//
// Nothing waits: questions go out on the connection and their answers are looked for on later calls.
// Requests that fail only because a window went meanwhile are dropped without an error.

#include "models/Rect.hpp"
#include "platform/x11/X11Connection.hpp"
#include "platform/x11/X11FrameWindows.hpp"

#include <xcb/damage.h>
#include <xcb/xfixes.h>

#include <chrono>
#include <optional>
#include <vector>

namespace quillmar {

class X11Redirection {
public:
    // Redirects `frame` now. `above`: the windows that draw on the screen stacked over it; `root` the
    // root's size; `keptElsewhere`: another client keeps the frame redirected, so its pixmap is its own.
    X11Redirection(X11Connection& x, const X11FrameWindow& frame, const std::vector<X11ScreenWindow>& above,
                   Size root, bool keptElsewhere);
    // Drops the redirection and what followed it.
    ~X11Redirection();

    X11Redirection(X11Redirection&& other) noexcept;
    X11Redirection& operator=(X11Redirection&&) = delete;
    X11Redirection(const X11Redirection&) = delete;
    X11Redirection& operator=(const X11Redirection&) = delete;

    xcb_window_t frame() const { return frame_; }

    struct Progress {
        // Nothing hidden at the redirection is left to draw: the pixmap is all the frame's own.
        bool complete = false;
        // Some of it was drawn since the redirection, the last of it then.
        bool begun = false;
        std::chrono::steady_clock::time_point lastDrawn{};
    };
    // What the server answered last. Until the pixmap is complete, asks it again unless a question is out.
    Progress progress();
    // What is left to draw, in the frame's coordinates (origin inside its border); none once complete.
    xcb_xfixes_region_t undrawn() const { return left_; }

private:
    // Redirects the client and the frame, following what is drawn on each from then on, and exposes the
    // client's hidden parts again.
    void redirectFollowing(const X11FrameWindow& frame);
    // Has the server expose again what is left to draw of `client`, a window of that size.
    void exposeAgain(xcb_window_t client, std::int32_t width, std::int32_t height);
    // Notes as left to draw what `over` and the screen's edges hid of the frame.
    void noteHidden(const X11FrameWindow& frame, const std::vector<const X11ScreenWindow*>& over, Size root);
    void ask();
    void stopFollowing();

    X11Connection* x_;
    xcb_window_t frame_;
    // While something hidden at the redirection is left to draw: the client redirected with the frame
    // (none when the client is its own frame), where it lies in the frame, what is drawn on each, what is
    // left, and the question out.
    xcb_window_t client_ = XCB_NONE;
    std::int32_t clientX_ = 0;
    std::int32_t clientY_ = 0;
    xcb_rectangle_t clientRectangle_{};
    xcb_damage_damage_t frameDamage_ = XCB_NONE;
    xcb_damage_damage_t clientDamage_ = XCB_NONE;
    xcb_xfixes_region_t clientArea_ = XCB_NONE;
    xcb_xfixes_region_t drawnSince_ = XCB_NONE;
    xcb_xfixes_region_t left_ = XCB_NONE;
    std::optional<xcb_xfixes_fetch_region_cookie_t> asked_;
    // What the answers said: what was left of the client's area at the last one (none before the first),
    // and the progress.
    std::optional<std::vector<xcb_rectangle_t>> leftInClient_;
    Progress progress_;
};

} // namespace quillmar
