#pragma once

// Workspace notifications from the desktop's changes: the process owning the active window changed
// (activated), a process came to own its first managed window or lost its last one (launched,
// terminated), the current desktop changed. X has no hidden applications and does not tell when the
// machine wakes, so those never fire. Observers are called on a later turn of the loop the desktop is
// watched on; before it is watched there is nothing to report.

#include "platform/WorkspaceEvents.hpp"
#include "platform/x11/X11Desktop.hpp"
#include "runtime/WeakGuard.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace quillmar {

class X11WorkspaceEvents final : public WorkspaceEvents {
public:
    explicit X11WorkspaceEvents(X11Desktop& desktop);
    ~X11WorkspaceEvents() override;

    X11WorkspaceEvents(const X11WorkspaceEvents&) = delete;
    X11WorkspaceEvents& operator=(const X11WorkspaceEvents&) = delete;

    WorkspaceObserverToken addObserver(WorkspaceEvent event, std::function<void()> handler) override;
    void removeObserver(WorkspaceObserverToken token) override;

private:
    struct Observer {
        WorkspaceEvent event;
        std::function<void()> handler;
    };

    void changed(const X11Change& change);
    // Whether it is the owner's first window.
    bool windowAdded(xcb_window_t window, std::int32_t pid);
    void windowGone(xcb_window_t window);
    void activeChanged(const X11Change& change);
    void post(WorkspaceEvent event);
    void deliver(WorkspaceEvent event);

    X11Desktop& desktop_;
    std::uint64_t listener_ = 0;
    // The managed windows with a known owner, and how many each owner has.
    std::unordered_map<xcb_window_t, std::int32_t> owners_;
    std::unordered_map<std::int32_t, std::size_t> windowCounts_;
    // The owner of the active window; none when it had none or none is known.
    std::optional<std::int32_t> front_;
    std::map<WorkspaceObserverToken, Observer> observers_;
    WorkspaceObserverToken nextToken_ = 1;
    // Expires with this object, for the deliveries it posts.
    LifetimeGuard alive_;
};

} // namespace quillmar
