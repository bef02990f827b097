#pragma once

// Simulated workspace notifications: a test posts an event and the observers hear of it on a later
// turn of the loop, the way the platform delivers them.

#include "platform/WorkspaceEvents.hpp"
#include "runtime/Loop.hpp"

#include <cstddef>
#include <map>
#include <memory>

namespace quillmar {

class SimWorkspaceEvents final : public WorkspaceEvents {
public:
    explicit SimWorkspaceEvents(Loop& loop) : loop_(loop) {}
    SimWorkspaceEvents(const SimWorkspaceEvents&) = delete;
    SimWorkspaceEvents& operator=(const SimWorkspaceEvents&) = delete;

    WorkspaceObserverToken addObserver(WorkspaceEvent event, std::function<void()> handler) override;
    void removeObserver(WorkspaceObserverToken token) override;

    void post(WorkspaceEvent event);

    std::size_t observerCount() const { return observers_.size(); }

private:
    struct Observer {
        WorkspaceEvent event;
        std::function<void()> handler;
    };

    void deliver(WorkspaceEvent event);

    Loop& loop_;
    // Lets deliveries still queued notice that the events are gone.
    std::shared_ptr<SimWorkspaceEvents*> self_ = std::make_shared<SimWorkspaceEvents*>(this);
    std::map<WorkspaceObserverToken, Observer> observers_;
    WorkspaceObserverToken nextToken_ = 1;
};

} // namespace quillmar
