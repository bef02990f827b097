#include "platform/x11/X11Desktop.hpp"

#include <algorithm>
#include <cerrno>
#include <signal.h>
#include <string>
#include <utility>
#include <vector>

namespace quillmar {

namespace {

// Listeners may remove themselves or others while being called: walk a copy of the keys, skip the
// ones gone meanwhile, and call a copy of each so that removing itself does not destroy it mid-call.
template <typename Listeners, typename... Arguments>
void callEach(const Listeners& listeners, const Arguments&... arguments) {
    std::vector<std::uint64_t> keys;
    for (const auto& [key, listener] : listeners)
        keys.push_back(key);
    for (std::uint64_t key : keys) {
        auto it = listeners.find(key);
        if (it != listeners.end()) {
            auto listener = it->second;
            listener(arguments...);
        }
    }
}

} // namespace

std::unique_ptr<X11Desktop> X11Desktop::open(const char* display, Log& log, std::string& error) {
    auto requests = X11Connection::open(display, error);
    if (!requests)
        return nullptr;
    auto eventConnection = X11Connection::open(display, error);
    if (!eventConnection)
        return nullptr;
    auto events = std::make_unique<X11EventConnection>(std::move(eventConnection));
    return std::unique_ptr<X11Desktop>(new X11Desktop(std::move(requests), std::move(events), log));
}

X11Desktop::X11Desktop(std::unique_ptr<X11Connection> requests, std::unique_ptr<X11EventConnection> events,
                       Log& log)
    : requests_(std::move(requests)), events_(std::move(events)), log_(log) {
    eventHandlers_.push_back(events_->onChange.own([this](const X11Change& change) { deliver(change); }));
    eventHandlers_.push_back(events_->onScreensChanged.own([this] { deliverScreens(); }));
    // Whatever the server reports may contradict what the current pass read.
    eventHandlers_.push_back(events_->onEvents.own([this] { endPass(); }));
    eventHandlers_.push_back(events_->onQueued.own([this] { drainSoon(); }));
    eventHandlers_.push_back(
        events_->onWindowRead.own([this](const X11WindowInfo& info) { onWindowRead(info); }));
}

X11Desktop::~X11Desktop() {
    stopWatching();
}

void X11Desktop::stopWatching() {
    if (!watcher_)
        return;
    if (watch_)
        watcher_->stopWatching(watch_);
    if (requestsWatch_)
        watcher_->stopWatching(requestsWatch_);
    watch_ = requestsWatch_ = 0;
}

void X11Desktop::watch(Loop& loop, DescriptorWatcher& watcher) {
    stopWatching();
    loop_ = &loop;
    watcher_ = &watcher;
    watch_ = watcher.watchReadable(events_->fileDescriptor(), [this] {
        events_->dispatch();
        checkConnections();
    });
    // Nothing is read there between passes but errors, and the end of the connection when the server
    // closes it.
    requestsWatch_ = watcher.watchReadable(xcb_get_file_descriptor(requests_->xcb()), [this] {
        logRequestErrors(true);
        checkConnections();
    });
    // The event connection may already hold events read while it started.
    drainSoon();
}

void X11Desktop::checkConnections() {
    const bool events = events_->connection().broken();
    if (lost_ || (!events && !requests_->broken()))
        return;
    lost_ = true;
    // A closed connection stays readable forever: stop watching rather than spin.
    stopWatching();
    const std::string reason = std::string("the X server closed the ") + (events ? "event" : "request") +
                               " connection; shortcuts and window changes can no longer reach the program";
    log_.write("Accessibility", LogLevel::error, "The connection to the X server was closed.");
    if (!loop_)
        return;
    // Not from inside the read or call that found it.
    loop_->post([this, alive = alive_.weak(), reason] {
        if (alive && onConnectionLost)
            onConnectionLost(reason);
    });
}

void X11Desktop::drainSoon() {
    if (!loop_ || drainPosted_)
        return;
    drainPosted_ = true;
    loop_->post([this, alive = alive_.weak()] {
        if (!alive)
            return;
        drainPosted_ = false;
        if (!events_->connection().broken())
            events_->dispatch();
        checkConnections();
    });
}

X11Pass& X11Desktop::pass() {
    if (pass_ && loop_) {
        passUsed_ = true;
        return *pass_;
    }
    // Once per pass: what the last one's reads brought in, without asking the socket.
    logRequestErrors(false);
    if (requests_->broken())
        checkConnections();
    // What earlier passes read holds while the events say nothing changed, which they can say only
    // once they are read: on the loop, with those still waiting read and marked first.
    X11PassMemory* memory = nullptr;
    // On the loop the ids that answered "no such window" are the event connection's, which hears when
    // a window is created under one.
    X11Vanished* vanished = &vanished_;
    if (loop_) {
        memory = &events_->memory();
        vanished = &events_->vanished();
        // Their changes are delivered on a later turn, not in the middle of whatever asked.
        if (events_->holdWaiting())
            drainSoon();
    }
    pass_ = std::make_unique<X11Pass>(*requests_, checkWindow_, *vanished, memory, &onWindowRead);
    ++passNumber_;
    if (loop_) {
        passUsed_ = true;
        endPassWhenIdle();
    }
    return *pass_;
}

void X11Desktop::endPass() {
    pass_.reset();
}

void X11Desktop::frameChanged(xcb_window_t window) {
    if (pass_)
        pass_->frameChanged(window);
    else
        events_->memory().changed(window, X11Fields::geometry);
}

void X11Desktop::endPassWhenIdle() {
    loop_->post([this, alive = alive_.weak(), pass = pass_.get()] {
        if (!alive || pass_.get() != pass)
            return;
        // A turn that asked something keeps the pass for the next one, so a burst of questions that hops
        // through the loop (an application scan, then a discovery) still reads the server once.
        if (std::exchange(passUsed_, false))
            endPassWhenIdle();
        else
            endPass();
    });
}

void X11Desktop::logRequestErrors(bool readMore) {
    xcb_connection_t* c = requests_->xcb();
    // One read of the socket at most; the rest is what it brought.
    xcb_generic_event_t* event = readMore ? xcb_poll_for_event(c) : xcb_poll_for_queued_event(c);
    for (; event; event = xcb_poll_for_queued_event(c)) {
        if (event->response_type == 0) {
            const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
            log_.write("Accessibility", LogLevel::debug,
                       "The X server refused a request (error " + std::to_string(error->error_code) +
                           ", request " + std::to_string(error->major_code) + "." +
                           std::to_string(error->minor_code) + ").");
        }
        std::free(event);
    }
}

AXElement X11Desktop::applicationElement(std::int32_t pid) {
    auto it = applications_.find(pid);
    if (it != applications_.end())
        return AXElement(it->second);
    // X tells nothing when a process ends; a new one is the moment to look. A discovery meets every
    // process at once: within a pass, only once the table has doubled since the last look, so that
    // meeting n processes costs a number of checks proportional to n.
    if (sweptInPass_ != passNumber_ || applications_.size() >= sweepAtSize_) {
        sweptInPass_ = passNumber_;
        forgetEndedApplications();
        sweepAtSize_ = std::max<std::size_t>(1, 2 * applications_.size());
    }
    const std::uint64_t token = nextToken_++;
    applications_[pid] = token;
    targets_[token] = Target{Target::Kind::application, pid, XCB_NONE};
    return AXElement(token);
}

void X11Desktop::forgetEndedApplications() {
    std::erase_if(applications_, [this](const auto& entry) {
        const bool ended = ::kill(entry.first, 0) != 0 && errno == ESRCH;
        if (ended)
            targets_.erase(entry.second);
        return ended;
    });
}

AXElement X11Desktop::windowElement(xcb_window_t window) {
    auto it = windows_.find(window);
    if (it != windows_.end())
        return AXElement(it->second);
    const std::uint64_t token = nextToken_++;
    windows_[window] = token;
    targets_[token] = Target{Target::Kind::window, 0, window};
    return AXElement(token);
}

void X11Desktop::forgetWindow(xcb_window_t window) {
    auto it = windows_.find(window);
    if (it == windows_.end())
        return;
    targets_.erase(it->second);
    windows_.erase(it);
}

X11Desktop::Target X11Desktop::resolve(AXElement element) const {
    if (element == systemWideElement())
        return Target{Target::Kind::systemWide, 0, XCB_NONE};
    auto it = targets_.find(element.token());
    return it == targets_.end() ? Target{} : it->second;
}

std::uint64_t X11Desktop::addChangeListener(std::function<void(const X11Change&)> listener) {
    const std::uint64_t key = nextListener_++;
    changeListeners_[key] = std::move(listener);
    return key;
}

std::uint64_t X11Desktop::addChangeListener(std::int32_t pid,
                                            std::function<void(const X11Change&)> listener) {
    const std::uint64_t key = nextListener_++;
    processListeners_[pid][key] = std::move(listener);
    listenerProcess_[key] = pid;
    return key;
}

void X11Desktop::removeChangeListener(std::uint64_t key) {
    changeListeners_.erase(key);
    if (auto it = listenerProcess_.find(key); it != listenerProcess_.end()) {
        if (auto listeners = processListeners_.find(it->second); listeners != processListeners_.end()) {
            listeners->second.erase(key);
            if (listeners->second.empty())
                processListeners_.erase(listeners);
        }
        listenerProcess_.erase(it);
    }
}

std::uint64_t X11Desktop::addScreensListener(std::function<void()> listener) {
    const std::uint64_t key = nextListener_++;
    screensListeners_[key] = std::move(listener);
    return key;
}

void X11Desktop::removeScreensListener(std::uint64_t key) {
    screensListeners_.erase(key);
}

void X11Desktop::deliver(const X11Change& change) {
    // Also here: changes come in the middle of a dispatch, after the events that ended the last pass.
    endPass();
    // The listeners of every change and those of the window's process, merged in the order they were
    // added. Each is looked up again before it is called: a listener may remove others.
    std::vector<std::uint64_t> keys;
    for (const auto& [key, listener] : changeListeners_)
        keys.push_back(key);
    if (change.pid)
        if (auto it = processListeners_.find(*change.pid); it != processListeners_.end())
            for (const auto& [key, listener] : it->second)
                keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    for (std::uint64_t key : keys) {
        std::function<void(const X11Change&)> listener;
        if (auto it = changeListeners_.find(key); it != changeListeners_.end()) {
            listener = it->second;
        } else if (auto owner = listenerProcess_.find(key); owner != listenerProcess_.end()) {
            auto listeners = processListeners_.find(owner->second);
            if (listeners != processListeners_.end())
                if (auto found = listeners->second.find(key); found != listeners->second.end())
                    listener = found->second;
        }
        // A copy: removing itself must not destroy it mid-call.
        if (listener)
            listener(change);
    }
    // Only after the listeners heard of it under its old token.
    if (change.kind == X11ChangeKind::windowDestroyed)
        forgetWindow(change.window);
}

void X11Desktop::deliverScreens() {
    callEach(screensListeners_);
}

void X11Desktop::noteManagerMissing() {
    if (managerMissingLogged_)
        return;
    managerMissingLogged_ = true;
    log_.write("Accessibility", LogLevel::error,
               "No EWMH window manager is running: there are no managed windows to list.");
}

} // namespace quillmar
