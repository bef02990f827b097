#include "platform/x11/X11WorkspaceEvents.hpp"

#include <utility>
#include <vector>

namespace quillmar {

X11WorkspaceEvents::X11WorkspaceEvents(X11Desktop& desktop) : desktop_(desktop) {
    // What is there now is no launch: only changes from here on are.
    X11Pass& pass = desktop_.pass();
    for (const X11WindowInfo* info : pass.clients())
        if (info->pid)
            windowAdded(info->window, *info->pid);
    if (const xcb_window_t active = pass.root().active; active != XCB_NONE)
        if (const X11WindowInfo* info = pass.window(active))
            front_ = info->pid;
    // Read before the desktop is watched on a loop: nothing would end this pass.
    desktop_.endPass();
    listener_ = desktop_.addChangeListener([this](const X11Change& change) { changed(change); });
}

X11WorkspaceEvents::~X11WorkspaceEvents() {
    desktop_.removeChangeListener(listener_);
}

WorkspaceObserverToken X11WorkspaceEvents::addObserver(WorkspaceEvent event, std::function<void()> handler) {
    const WorkspaceObserverToken token = nextToken_++;
    observers_.emplace(token, Observer{event, std::move(handler)});
    return token;
}

void X11WorkspaceEvents::removeObserver(WorkspaceObserverToken token) {
    observers_.erase(token);
}

void X11WorkspaceEvents::changed(const X11Change& change) {
    switch (change.kind) {
    case X11ChangeKind::windowCreated:
        if (change.pid && windowAdded(change.window, *change.pid))
            post(WorkspaceEvent::applicationLaunched);
        break;
    case X11ChangeKind::windowDestroyed:
        windowGone(change.window);
        break;
    case X11ChangeKind::activeWindowChanged:
        activeChanged(change);
        break;
    case X11ChangeKind::currentDesktopChanged:
        post(WorkspaceEvent::activeSpaceChanged);
        break;
    default:
        break;
    }
}

bool X11WorkspaceEvents::windowAdded(xcb_window_t window, std::int32_t pid) {
    if (!owners_.emplace(window, pid).second)
        return false;
    return ++windowCounts_[pid] == 1;
}

void X11WorkspaceEvents::windowGone(xcb_window_t window) {
    auto owner = owners_.find(window);
    if (owner == owners_.end())
        return;
    const std::int32_t pid = owner->second;
    owners_.erase(owner);
    auto count = windowCounts_.find(pid);
    if (count == windowCounts_.end() || --count->second > 0)
        return;
    windowCounts_.erase(count);
    post(WorkspaceEvent::applicationTerminated);
}

void X11WorkspaceEvents::activeChanged(const X11Change& change) {
    std::optional<std::int32_t> pid = change.pid;
    if (!pid) {
        // A window the event connection has not adopted yet: ask the server who owns it.
        if (auto owner = owners_.find(change.window); owner != owners_.end())
            pid = owner->second;
        else if (const X11WindowInfo* info = desktop_.pass().window(change.window))
            pid = info->pid;
    }
    // Another window of the same process is no activation.
    if (pid == front_)
        return;
    front_ = pid;
    post(WorkspaceEvent::applicationActivated);
}

void X11WorkspaceEvents::post(WorkspaceEvent event) {
    Loop* loop = desktop_.loop();
    if (!loop)
        return;
    loop->post([this, alive = alive_.weak(), event] {
        if (alive)
            deliver(event);
    });
}

void X11WorkspaceEvents::deliver(WorkspaceEvent event) {
    // By token, so that an observer removed by an earlier one of this round is not called.
    std::vector<WorkspaceObserverToken> tokens;
    for (const auto& [token, observer] : observers_)
        if (observer.event == event)
            tokens.push_back(token);
    for (WorkspaceObserverToken token : tokens) {
        auto found = observers_.find(token);
        if (found == observers_.end())
            continue;
        auto handler = found->second.handler;
        handler();
    }
}

} // namespace quillmar
