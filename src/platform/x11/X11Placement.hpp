#pragma once

// Position and size writes as requests to the window manager. A write needs only the window's borders
// and state, which the current pass already holds, so it reads nothing of its own. A maximized window
// must first lose that state, and its borders change with it: the write then waits for the manager,
// as a suspension of a task on the loop that the event connection's read of the window completes
// (bounded, for managers whose borders stay the same), never by holding the loop. Writes that arrive
// meanwhile join the pending one.
//
// Every write names the client's size, a move too: managers fill a size left out of the request from
// records of their own, and fluxbox takes its frame's inner size (title bar and handle included) for the
// client's, so that each move would grow the window by its decorations. A move right after a resize of
// ours sends the size that resize asked for, which the manager may not have applied yet; once any read
// of the window shows another size than before that resize (ours applied, or whatever someone else
// gave it), a move sends the size it reads.
//
// On the loop, the writes one turn makes to a window go out together on a later turn, as one request
// with the last origin and size asked for: a shrink, a move and a resize made in a row become one move
// and resize, which the manager applies at once, so no edge can push the window at its old size. A read
// of the window, or any other request for it, sends them first, so nothing is seen or asked out of order.

#include "models/Rect.hpp"
#include "platform/x11/X11Desktop.hpp"
#include "runtime/OneShot.hpp"
#include "runtime/Subscription.hpp"
#include "runtime/Task.hpp"
#include "runtime/WeakGuard.hpp"

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillmar {

class X11Placement {
public:
    explicit X11Placement(X11Desktop& desktop);
    ~X11Placement();

    X11Placement(const X11Placement&) = delete;
    X11Placement& operator=(const X11Placement&) = delete;

    // Moves the frame's corner to `origin` (root coordinates) and/or sizes the frame to `size`. False
    // when the window is gone.
    bool place(X11Pass& pass, xcb_window_t window, std::optional<Point> origin, std::optional<Size> size);

    // Sends the writes held for `window` now; those held for every window without one.
    void flush(xcb_window_t window);
    void flush();

private:
    // Writes of this turn not sent yet, with what the window had as last read.
    struct Held {
        std::optional<Point> origin;
        std::optional<Size> size;
        Size client;
        FrameExtents extents;
    };
    struct Pending {
        std::optional<Point> origin;
        std::optional<Size> size;
        // The frame's size while maximized: a move keeps it, where the manager would give back the size
        // the window had before.
        Size maximizedSize;
        FrameExtents maximizedExtents;
        OneShot<bool> released;
    };

    // The client size last asked for, and the size the window had as read then; kept until a read shows
    // another.
    struct Requested {
        Size client;
        Size readBefore;
    };

    void send(xcb_window_t window, Size client, const FrameExtents& extents, std::optional<Point> origin,
              std::optional<Size> frameSize);
    void send(xcb_window_t window, const Held& held);
    static Task<void> finishRelease(WeakGuard alive, X11Placement* self, xcb_window_t window,
                                    std::shared_ptr<Pending> pending);
    void windowRead(const X11WindowInfo& info);

    X11Desktop& desktop_;
    std::unordered_map<xcb_window_t, std::shared_ptr<Pending>> pending_;
    std::unordered_map<xcb_window_t, Requested> requested_;
    // In the order the windows were first written, so a turn's writes go out in the order they were made.
    std::vector<std::pair<xcb_window_t, Held>> held_;
    bool flushPosted_ = false;
    LifetimeGuard guard_;
    // Every read of a window's frame, by a pass or after an event.
    Subscription windowReads_;
};

} // namespace quillmar
