/*
 * Keeps monitors by token and hands an injected event to those whose mask holds its type.
 * Injecting only queues the delivery. Masks are matched when it runs, so a monitor added after the
 * injection but before that turn still hears the event.
 */
#include "platform/sim/SimEventMonitors.hpp"

#include <utility>
#include <vector>

namespace quillmar {

std::optional<EventMonitorToken>
SimEventMonitors::addMonitor(EventMask mask, std::function<void(const MonitoredEvent&)> handler) {
    if (refuse)
        return std::nullopt;
    const auto token = nextToken_++;
    monitors_.emplace(token, Monitor{mask, std::move(handler)});
    return token;
}

void SimEventMonitors::removeMonitor(EventMonitorToken token) {
    monitors_.erase(token);
}

void SimEventMonitors::inject(MonitoredEvent event) {
    loop_.post([weak = std::weak_ptr<SimEventMonitors*>(self_), event] {
        if (const auto self = weak.lock())
            (*self)->deliver(event);
    });
}

std::size_t SimEventMonitors::watching(EventType type) const {
    std::size_t count = 0;
    for (const auto& [token, monitor] : monitors_)
        if ((monitor.mask & eventMask(type)) != 0)
            ++count;
    return count;
}

void SimEventMonitors::deliver(const MonitoredEvent& event) {
    // By token, so that a monitor removed by an earlier handler is not called.
    std::vector<EventMonitorToken> tokens;
    for (const auto& [token, monitor] : monitors_)
        if ((monitor.mask & eventMask(event.type)) != 0)
            tokens.push_back(token);
    // Tokens only grow, so handlers run in the order they were added, and a monitor added by one
    // of them misses this event.
    for (const auto token : tokens) {
        const auto found = monitors_.find(token);
        if (found == monitors_.end())
            continue;
        // A copy, because a handler that removes its own monitor would otherwise destroy the
        // function while it runs.
        auto handler = found->second.handler;
        handler(event);
    }
}

} // namespace quillmar
