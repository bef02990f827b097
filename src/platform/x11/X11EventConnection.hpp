#pragma once

// The event connection: it follows the managed windows and the screens and turns the X events into
// changes: a window appeared or went away, moved, resized, was minimized or restored, retitled, the
// active window or the current desktop changed, the screens changed. The windows that hold a client
// (its frame, a manager's container inside it) are followed too. Frames are read again after each
// configure event and a move or resize is reported only when the outer frame really changed: managers send
// configure events for requests that change nothing, and reporting those would make a placement answer
// itself.
//
// It is read on the main loop: the owner watches `fileDescriptor()` and calls `dispatch()` when it is
// readable. Every callback runs inside `dispatch()`.

#include "models/Rect.hpp"
#include "platform/x11/X11Connection.hpp"
#include "platform/x11/X11PassMemory.hpp"
#include "platform/x11/X11Replies.hpp"
#include "platform/x11/X11Vanished.hpp"
#include "platform/x11/X11WindowInfo.hpp"
#include "runtime/OwnedCallback.hpp"
#include "runtime/WeakGuard.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillmar {

enum class X11ChangeKind {
    windowCreated,
    windowDestroyed,
    moved,
    resized,
    miniaturized,
    deminiaturized,
    titleChanged,
    activeWindowChanged,
    // The current desktop changed; `window` is the root.
    currentDesktopChanged,
};

struct X11Change {
    X11ChangeKind kind;
    xcb_window_t window = XCB_NONE;
    // The owner of the window, when known.
    std::optional<std::int32_t> pid;
};

class X11EventConnection {
public:
    explicit X11EventConnection(std::unique_ptr<X11Connection> connection);
    ~X11EventConnection();

    X11EventConnection(const X11EventConnection&) = delete;
    X11EventConnection& operator=(const X11EventConnection&) = delete;

    X11Connection& connection() { return *connection_; }
    // The facts of the followed windows, kept up to date by what the events say changed.
    X11PassMemory& memory() { return memory_; }
    // The listed ids that answered "no such window", forgotten when a window is created under one.
    X11Vanished& vanished() { return vanished_; }
    int fileDescriptor() const;

    // Reads the events that arrived and delivers the changes they make, for a bounded time: a client
    // that floods the server cannot hold the loop. What is left is announced through `onQueued`. True
    // when it read an event or settled what earlier ones left.
    bool dispatch();

    // Reads the events that wait, marks in the memory what they may have changed and keeps them for the
    // next dispatch(): a pass that begins now can trust the rest of what the memory holds, without
    // delivering changes in the middle of whatever asked. True when events are kept.
    bool holdWaiting();

    // The time of the last event that carried one; XCB_CURRENT_TIME before any.
    xcb_timestamp_t lastTime() const { return lastTime_; }

    // A request on this connection outside dispatch() may have pulled events into xcb's queue, where
    // the descriptor no longer shows them: call this after such requests.
    void requestsMade();

    // Reports through onUnmapped whenever anyone unmaps this window of the program's own (the one a
    // keyboard grab is taken on), besides what it is followed for should it be a managed window.
    void watchUnmap(xcb_window_t window);

    OwnedCallback<const X11Change&> onChange;
    // Monitors were added, removed, moved or resized, or a dock's reserved space changed.
    OwnedCallback<> onScreensChanged;
    OwnedCallback<const xcb_key_press_event_t&> onKeyPress;
    OwnedCallback<const xcb_key_release_event_t&> onKeyRelease;
    OwnedCallback<xcb_mapping_notify_event_t*> onMappingNotify;
    // Focus leaving the root; the flag is set when another client sent the event rather than the server.
    OwnedCallback<const xcb_focus_out_event_t&, bool> onFocusOut;
    // A window was unmapped: a child of the root, a followed window or one given to watchUnmap().
    OwnedCallback<const xcb_unmap_notify_event_t&> onUnmapped;
    // Once per dispatch that read any event or settles what earlier ones left, before the changes it
    // makes.
    OwnedCallback<> onEvents;
    // Events wait in xcb's queue: dispatch() should run again soon.
    OwnedCallback<> onQueued;
    // Every time a managed window was read again after an event, with what was read.
    OwnedCallback<const X11WindowInfo&> onWindowRead;
    // Events this connection does not follow itself (those of extensions others selected on this
    // connection: XInput, XKB), in the order they arrived.
    OwnedCallback<const xcb_generic_event_t&> onOtherEvent;

private:
    struct Known {
        std::optional<std::int32_t> pid;
        Rect frame;
        std::optional<std::string> title;
        bool hidden = false;
        // The windows that hold it below the root, its frame last (see readAncestors).
        std::vector<xcb_window_t> ancestors;
        // A dock or a window with a strut: its coming and going changes the usable area, which not
        // every manager announces.
        bool reservesSpace = false;
    };

    // What the event may have changed of what the memory holds.
    void mark(const xcb_generic_event_t& event);
    void markProperty(const xcb_property_notify_event_t& event);
    bool isScreenEvent(int type) const;
    // `marked` when mark() already ran for it.
    void handle(xcb_generic_event_t* event, bool marked);
    void handleProperty(const xcb_property_notify_event_t& event);
    void destroyed(xcb_window_t window);
    void created(xcb_window_t window);
    // Stops tracking a known client (its frame, its pending refresh) and reports it destroyed.
    void forget(std::unordered_map<xcb_window_t, Known>::iterator known);
    void noteTime(xcb_generic_event_t* event);
    // Groups of fields an event may have changed that changes are reported of: read again at the end of
    // the dispatch.
    void markDirty(xcb_window_t client, unsigned fields);
    // The client a window is, or the clients it holds (as their frame or a container inside it); none
    // for any other window.
    std::vector<xcb_window_t> clientsOf(xcb_window_t window) const;
    void settle();
    void refreshClientList();
    void refreshDirty();
    void refreshActive();
    // Adopts the listed ids that are real top-level client windows; those that are not (yet) wait.
    void adopt(const std::vector<xcb_window_t>& windows, bool report);
    // Finds again the windows that hold these clients, and follows them.
    void findAncestors(const std::vector<xcb_window_t>& clients);
    void selectAncestors(const std::vector<xcb_window_t>& ancestors);
    void link(xcb_window_t client, Known& known, std::vector<xcb_window_t> ancestors);
    void unlink(xcb_window_t client, const Known& known);
    void emit(X11ChangeKind kind, xcb_window_t window, std::optional<std::int32_t> pid);

    std::unique_ptr<X11Connection> connection_;
    std::unordered_map<xcb_window_t, Known> known_;
    // Each frame or container to the clients it holds.
    std::unordered_map<xcb_window_t, std::vector<xcb_window_t>> ancestors_;
    // Listed ids that exist but are no managed top-level window (yet): adopted once the manager marks
    // them as its clients.
    std::unordered_set<xcb_window_t> waiting_;
    X11Vanished vanished_;
    xcb_window_t checkWindow_ = XCB_NONE;
    // Read by holdWaiting() and not delivered yet, oldest first.
    std::deque<XReply<xcb_generic_event_t>> held_;
    std::vector<xcb_window_t> dirty_;
    std::unordered_map<xcb_window_t, unsigned> dirtyFields_;
    X11PassMemory memory_;
    xcb_timestamp_t lastTime_ = XCB_CURRENT_TIME;
    bool clientListDirty_ = false;
    bool activeDirty_ = false;
    bool desktopDirty_ = false;
    bool screensDirty_ = false;
    xcb_window_t active_ = XCB_NONE;
    // Expires with this object, so a callback that destroys it ends the dispatch safely.
    LifetimeGuard alive_;
};

} // namespace quillmar
