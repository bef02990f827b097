#pragma once

// Simulated desktop-wide mouse and modifier events: a test injects an event and the monitors whose mask
// holds its type hear of it on a later turn of the loop, the way the platform delivers them.

#include "platform/EventMonitors.hpp"
#include "runtime/Loop.hpp"

#include <cstddef>
#include <map>
#include <memory>

namespace quillmar {

class SimEventMonitors final : public EventMonitors {
public:
    explicit SimEventMonitors(Loop& loop) : loop_(loop) {}
    SimEventMonitors(const SimEventMonitors&) = delete;
    SimEventMonitors& operator=(const SimEventMonitors&) = delete;

    std::optional<EventMonitorToken> addMonitor(EventMask mask,
                                                std::function<void(const MonitoredEvent&)> handler) override;
    void removeMonitor(EventMonitorToken token) override;

    void inject(MonitoredEvent event);

    // How many monitors watch events of this type now.
    std::size_t watching(EventType type) const;
    std::size_t monitorCount() const { return monitors_.size(); }
    // While set, addMonitor answers none.
    bool refuse = false;

private:
    struct Monitor {
        EventMask mask;
        std::function<void(const MonitoredEvent&)> handler;
    };

    void deliver(const MonitoredEvent& event);

    Loop& loop_;
    // Lets deliveries still queued notice that the monitors are gone.
    std::shared_ptr<SimEventMonitors*> self_ = std::make_shared<SimEventMonitors*>(this);
    std::map<EventMonitorToken, Monitor> monitors_;
    EventMonitorToken nextToken_ = 1;
};

} // namespace quillmar
