#include "platform/x11/X11Desktop.hpp"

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
    auto events = std::make_unique<X11EventMonitor>(std::move(eventConnection));
    return std::unique_ptr<X11Desktop>(new X11Desktop(std::move(requests), std::move(events), log));
}

X11Desktop::X11Desktop(std::unique_ptr<X11Connection> requests, std::unique_ptr<X11EventMonitor> events,
                       Log& log)
    : requests_(std::move(requests)), events_(std::move(events)), log_(log) {
    events_->onChange = [this](const X11Change& change) { deliver(change); };
    events_->onScreensChanged = [this] { deliverScreens(); };
}

X11Desktop::~X11Desktop() {
    if (watcher_ && watch_)
        watcher_->stopWatching(watch_);
}

void X11Desktop::watch(DescriptorWatcher& watcher) {
    if (watcher_ && watch_)
        watcher_->stopWatching(watch_);
    watcher_ = &watcher;
    watch_ = watcher.watchReadable(events_->fileDescriptor(), [this] {
        events_->dispatch();
        // A closed connection stays readable forever: stop watching it rather than spin.
        if (events_->connection().broken() && watcher_) {
            log_.write("Accessibility", LogLevel::error, "The connection to the X server was closed.");
            watcher_->stopWatching(watch_);
            watch_ = 0;
        }
    });
}

AXElement X11Desktop::applicationElement(std::int32_t pid) {
    auto it = applications_.find(pid);
    if (it != applications_.end())
        return AXElement(it->second);
    const std::uint64_t token = nextToken_++;
    applications_[pid] = token;
    targets_[token] = Target{Target::Kind::application, pid, XCB_NONE};
    return AXElement(token);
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

void X11Desktop::removeChangeListener(std::uint64_t key) {
    changeListeners_.erase(key);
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
    callEach(changeListeners_, change);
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
