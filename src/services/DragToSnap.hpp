#pragma once

// Drag-to-snap: follows the left mouse button desktop-wide, finds out which managed window the user
// drags by its title strip, shows the target under the pointer once it has held for the activation
// delay, and on release hands the window to the coordinator's placement.
//
// The coordinator owns the monitor and destroys it before itself, so the coordinator outlives every
// call; the monitor's own tasks hold it through a weak guard.

#include "models/Rect.hpp"
#include "platform/EventMonitors.hpp"
#include "platform/Pointer.hpp"
#include "platform/Screens.hpp"
#include "platform/WindowList.hpp"
#include "runtime/Loop.hpp"
#include "runtime/ScopedTask.hpp"
#include "runtime/Task.hpp"
#include "runtime/WeakGuard.hpp"
#include "services/DragMonitor.hpp"
#include "services/DragSnapPort.hpp"
#include "services/SnapOverlay.hpp"
#include "services/SnapOverlayPort.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillmar {

// What the monitor uses of the platform and of the views; every one outlives it.
struct DragPorts {
    Loop& loop;
    EventMonitors& events;
    Pointer& pointer;
    Screens& screens;
    WindowList& windowList;
    SnapOverlayPort& overlay;
};

class DragToSnap final : public DragMonitor {
public:
    DragToSnap(DragSnapPort& coordinator, DragPorts ports);
    ~DragToSnap() override;
    DragToSnap(const DragToSnap&) = delete;
    DragToSnap& operator=(const DragToSnap&) = delete;

    void start() override;
    void stop() override;
    void cancelPreview() override;
    bool pressed() const override { return pressed_; }

    // The press being followed, if any.
    const std::optional<Gesture>& gesture() const { return gesture_; }

    // The events watched: left mouse down, up and dragged.
    static constexpr EventMask watchedEvents = eventMask(EventType::leftMouseDown) |
                                               eventMask(EventType::leftMouseUp) |
                                               eventMask(EventType::leftMouseDragged);

private:
    void handle(const MonitoredEvent& event);
    void mouseDown(Point p);
    void mouseUp(Point q, std::uint64_t modifiers);
    void update(Point p, std::uint64_t modifiers);
    // The pointer now, in the global space.
    Point pointerLocation();

    // Identification (DragToSnap+Identify.cpp).
    static Task<void> sample(WeakGuard alive, DragToSnap* self, std::vector<Candidate> candidates);
    bool probeWindowList(const std::vector<Candidate>& probed);
    bool confirm(const ManagedWindow& window, Rect from, Rect to);

    // Targets and the activation delay (DragToSnap+Target.cpp).
    std::optional<Target> target(Point p, std::uint64_t modifiers);
    void updateTarget(std::optional<Target> target);
    void settle(const Target& target);
    static Task<void> showAfterDelay(WeakGuard alive, DragToSnap* self, TimePoint entered, Duration delay);

    DragSnapPort& coordinator_;
    DragPorts ports_;
    SnapOverlay overlay_;
    std::optional<EventMonitorToken> monitor_;
    std::optional<Gesture> gesture_;
    // The one sampling task; a finished one may stay here until the next replaces it.
    ScopedTask sampling_;
    bool pressed_ = false;
    LifetimeGuard guard_;
};

} // namespace quillmar
