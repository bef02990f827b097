#pragma once

// The shared state of the X11 backend: the request connection, the event connection read on the main
// loop, and the element tokens that every interface hands out. The interface adapters
// (accessibility, window list, screens, hot keys, process front, workspace) translate over it.

#include "platform/AXElement.hpp"
#include "platform/Log.hpp"
#include "platform/x11/X11Connection.hpp"
#include "platform/x11/X11EventConnection.hpp"
#include "platform/x11/X11Pass.hpp"
#include "platform/x11/X11Vanished.hpp"
#include "runtime/DescriptorWatcher.hpp"
#include "runtime/Loop.hpp"
#include "runtime/Subscription.hpp"
#include "runtime/WeakGuard.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillmar {

class X11Desktop {
public:
    // None with a reason when the display cannot be opened.
    static std::unique_ptr<X11Desktop> open(const char* display, Log& log, std::string& error);
    ~X11Desktop();

    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    X11Connection& requests() { return *requests_; }
    X11EventConnection& events() { return *events_; }
    Log& log() { return log_; }

    // Starts reading the event connection on the loop; until then `events().dispatch()` may be called
    // by hand (tests do). Events that a request on that connection pulled into xcb's queue are read on
    // a following turn, before the loop sleeps.
    void watch(Loop& loop, DescriptorWatcher& watcher);
    // The loop watched on; null before watch().
    Loop* loop() const { return loop_; }

    // The current pass over the server, or a new one. Each interface call takes it once and hands it
    // on. Without a loop every call is a pass of its own; with one, a pass ends at the next event from
    // the server, at a write that changes more than a frame, or at a loop turn that asked nothing.
    X11Pass& pass();
    void endPass();
    // A request that may move or resize `window` went out: the current pass, if any, and the memory
    // read its frame again.
    void frameChanged(xcb_window_t window);

    // The time of the last event the server sent: a timestamp for requests that want one, without
    // asking the server for a new one. XCB_CURRENT_TIME before any event arrived.
    xcb_timestamp_t eventTime() const { return events_->lastTime(); }

    // Element tokens: one per application pid while the process lives and per window for as long as it
    // lives; never reused.
    AXElement systemWideElement() const { return AXElement(1); }
    AXElement applicationElement(std::int32_t pid);
    AXElement windowElement(xcb_window_t window);
    // The window is gone: its token now names nothing.
    void forgetWindow(xcb_window_t window);

    struct Target {
        enum class Kind { none, systemWide, application, window } kind = Kind::none;
        std::int32_t pid = 0;
        xcb_window_t window = XCB_NONE;
    };
    Target resolve(AXElement element) const;

    // Change listeners, called inside the event connection's dispatch, in the order they were added.
    // Keys unsubscribe. A listener for one process hears only the changes of that process's windows, so
    // a change costs the same however many applications are observed.
    std::uint64_t addChangeListener(std::function<void(const X11Change&)> listener);
    std::uint64_t addChangeListener(std::int32_t pid, std::function<void(const X11Change&)> listener);
    void removeChangeListener(std::uint64_t key);
    std::uint64_t addScreensListener(std::function<void()> listener);
    void removeScreensListener(std::uint64_t key);

    // Logs a missing window manager once, not on every read.
    void noteManagerMissing();

    // Every read of a client's frame from the server, by a pass or by the event connection after an
    // event, with what the backend then holds of the window.
    OwnedCallback<const X11WindowInfo&> onWindowRead;

    // The server closed one of the two connections (a client killed it, or a protocol error broke it):
    // the backend cannot go on without it. Called once, on a loop turn of its own, with the line that
    // says which; the watching stops.
    OwnedCallback<const std::string&> onConnectionLost;

private:
    X11Desktop(std::unique_ptr<X11Connection> requests, std::unique_ptr<X11EventConnection> events, Log& log);
    void deliver(const X11Change& change);
    void deliverScreens();
    void drainSoon();
    void endPassWhenIdle();
    // Errors of requests whose answers nobody waits for arrive on the request connection: what a read
    // already brought into xcb's queue, and with `readMore` what waits on the socket.
    void logRequestErrors(bool readMore);
    void checkConnections();
    void stopWatching();
    // Tokens of processes that no longer exist.
    void forgetEndedApplications();

    std::unique_ptr<X11Connection> requests_;
    std::unique_ptr<X11EventConnection> events_;
    Log& log_;
    DescriptorWatcher* watcher_ = nullptr;
    WatchId watch_ = 0;
    WatchId requestsWatch_ = 0;
    bool lost_ = false;
    Loop* loop_ = nullptr;
    bool drainPosted_ = false;
    std::unique_ptr<X11Pass> pass_;
    bool passUsed_ = false;
    // Counts passes, so that ended processes are not looked for once per new process.
    std::uint64_t passNumber_ = 0;
    std::uint64_t sweptInPass_ = 0;
    std::size_t sweepAtSize_ = 0;
    xcb_window_t checkWindow_ = XCB_NONE;
    X11Vanished vanished_;
    std::uint64_t nextToken_ = 2;
    std::unordered_map<std::int32_t, std::uint64_t> applications_;
    std::unordered_map<xcb_window_t, std::uint64_t> windows_;
    std::unordered_map<std::uint64_t, Target> targets_;
    std::uint64_t nextListener_ = 1;
    std::map<std::uint64_t, std::function<void(const X11Change&)>> changeListeners_;
    std::unordered_map<std::int32_t, std::map<std::uint64_t, std::function<void(const X11Change&)>>>
        processListeners_;
    std::unordered_map<std::uint64_t, std::int32_t> listenerProcess_;
    std::map<std::uint64_t, std::function<void()>> screensListeners_;
    bool managerMissingLogged_ = false;
    // Expires with the desktop, for the calls it posts on the loop.
    LifetimeGuard alive_;
    // What the desktop listens to of its event connection.
    std::vector<Subscription> eventHandlers_;
};

} // namespace quillmar
