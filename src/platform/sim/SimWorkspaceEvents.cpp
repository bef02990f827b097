/*
 * Queues each posted event on the loop and, when that task runs, calls the observers registered
 * for the event in the order of their tokens.
 */
#include "platform/sim/SimWorkspaceEvents.hpp"

#include <utility>
#include <vector>

namespace quillmar {

WorkspaceObserverToken SimWorkspaceEvents::addObserver(WorkspaceEvent event, std::function<void()> handler) {
    const auto token = nextToken_++;
    observers_.emplace(token, Observer{event, std::move(handler)});
    return token;
}

void SimWorkspaceEvents::removeObserver(WorkspaceObserverToken token) {
    observers_.erase(token);
}

void SimWorkspaceEvents::post(WorkspaceEvent event) {
    // The observers are looked up when the task runs, so one added after the post but before that
    // turn is still called.
    loop_.post([weak = std::weak_ptr<SimWorkspaceEvents*>(self_), event] {
        if (const auto self = weak.lock())
            (*self)->deliver(event);
    });
}

void SimWorkspaceEvents::deliver(WorkspaceEvent event) {
    // By token, so that an observer removed by an earlier one is not called.
    std::vector<WorkspaceObserverToken> tokens;
    for (const auto& [token, observer] : observers_)
        if (observer.event == event)
            tokens.push_back(token);
    for (const auto token : tokens) {
        const auto found = observers_.find(token);
        if (found == observers_.end())
            continue;
        // Copied because the handler may remove its own observer, which would otherwise destroy
        // the function while it runs.
        auto handler = found->second.handler;
        handler();
    }
}

} // namespace quillmar
