#pragma once

// The desktop's workspace events with the machine's wake from sleep added: the window system cannot
// see sleep, the session's login manager can, and the program tells this object. Every other event is
// the desktop's own.

#include "platform/WorkspaceEvents.hpp"
#include "runtime/Loop.hpp"

#include <map>
#include <memory>
#include <optional>

namespace quillmar {

class WorkspaceEventsWithWake final : public WorkspaceEvents {
public:
    WorkspaceEventsWithWake(WorkspaceEvents& desktop, Loop& loop);

    WorkspaceObserverToken addObserver(WorkspaceEvent event, std::function<void()> handler) override;
    void removeObserver(WorkspaceObserverToken token) override;

    // The machine woke: each `woke` observer runs on a later loop turn.
    void woke();

private:
    struct Entry {
        std::optional<WorkspaceObserverToken> desktopToken; // none: a wake observer of ours
        std::function<void()> handler;
    };

    WorkspaceEvents& desktop_;
    Loop& loop_;
    WorkspaceObserverToken next_ = 1;
    std::shared_ptr<std::map<WorkspaceObserverToken, Entry>> entries_;
};

} // namespace quillmar
