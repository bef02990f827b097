/*
 * Turns left-button events into one gesture at a time and places the window on release. Mouse-down
 * records the candidates and their frames, dragged events keep the pointer current and start
 * sampling until a window is identified, then update its target, and mouse-up places the window if
 * the overlay still shows the target under the pointer. The gesture is the state shared with the
 * sampling and delay tasks, so ending it also makes their late results harmless.
 */
#include "services/DragToSnap.hpp"

#include "services/DragCandidates.hpp"
#include "services/PlacementBatch.hpp"
#include "services/ScreenSpace.hpp"
#include "services/WindowServer.hpp"

#include <cmath>
#include <utility>

namespace quillmar {

DragToSnap::DragToSnap(DragSnapPort& coordinator, DragPorts ports)
    : coordinator_(coordinator), ports_(ports), overlay_(ports.overlay, ports.screens) {}

// The handler captures this, so it is unregistered before the members go.
DragToSnap::~DragToSnap() {
    if (monitor_)
        ports_.events.removeMonitor(*monitor_);
}

void DragToSnap::start() {
    if (monitor_)
        return;
    monitor_ =
        ports_.events.addMonitor(watchedEvents, [alive = guard_.weak(), this](const MonitoredEvent& event) {
            if (alive)
                handle(event);
        });
}

void DragToSnap::stop() {
    if (monitor_)
        ports_.events.removeMonitor(*monitor_);
    monitor_.reset();
    // Once unregistered, the mouse-up that would clear this is no longer seen.
    pressed_ = false;
    cancelPreview();
}

void DragToSnap::cancelPreview() {
    // Sampling is cancelled first, so an old task can't identify a window for a later press.
    sampling_.cancel();
    gesture_.reset();
    overlay_.hide();
}

Point DragToSnap::pointerLocation() {
    return ScreenSpace::mirrored(ports_.pointer.location(), ScreenSpace::firstScreenTop(ports_.screens));
}

void DragToSnap::handle(const MonitoredEvent& event) {
    const Point p = event.location ? *event.location : pointerLocation();
    switch (event.type) {
    case EventType::leftMouseDown:
        mouseDown(p);
        break;
    case EventType::leftMouseDragged:
        if (gesture_ && coordinator_.preferences().dragEnabled)
            update(p, event.modifierFlags);
        break;
    case EventType::leftMouseUp:
        mouseUp(p, event.modifierFlags);
        break;
    default:
        break;
    }
}

void DragToSnap::mouseDown(Point p) {
    // Set before anything else: the coordinator holds refreshes while the button is down, whether or not
    // drag-to-snap acts on this press.
    pressed_ = true;
    // Also drops a gesture left over from a press whose mouse-up never arrived.
    cancelPreview();
    if (!coordinator_.preferences().dragEnabled || coordinator_.isBusy())
        return;
    std::vector<ManagedWindow> windows =
        DragCandidates::underPointer(coordinator_.currentWindows(), coordinator_.focusedWindow(), p);
    if (windows.empty())
        return;

    // Read now, because sampling later compares new frames with these to measure how far a window
    // moved.
    const auto visible = WindowServer::visibleWindows(ports_.windowList);
    Gesture gesture{.start = p, .candidates = {}, .pointer = p, .entered = ports_.loop.now()};
    gesture.candidates.reserve(windows.size());
    for (ManagedWindow& window : windows) {
        // Matched in its own statement, since the next line moves the window and its frame away.
        auto entry = DragCandidates::visibleEntry(window, visible);
        gesture.candidates.push_back(Candidate{std::move(window), std::move(entry)});
    }
    gesture_ = std::move(gesture);
}

void DragToSnap::update(Point p, std::uint64_t modifiers) {
    if (!gesture_)
        return;
    gesture_->pointer = p;
    gesture_->modifiers = modifiers;
    const double distance = std::hypot(p.x - gesture_->start.x, p.y - gesture_->start.y);
    // Straight distance from the start, not path length: an offset of (3, 4) is 5, which is enough
    // at sensitivity 5.
    if (distance < coordinator_.preferences().sensitivity) {
        // Back near the start: nothing is on offer, but the identified window and a running sample stay.
        gesture_->waiting.reset();
        // With waiting cleared too, returning to the same target starts the activation delay
        // afresh.
        gesture_->preview.reset();
        overlay_.hide();
        return;
    }
    if (gesture_->window) {
        updateTarget(target(p, modifiers));
        return;
    }
    // One sample runs at a time; if it ends without identifying a window, the next dragged event
    // starts another.
    if (!sampling_.isRunning())
        sampling_ = spawn(ports_.loop, sample(guard_.weak(), this, gesture_->candidates));
}

void DragToSnap::mouseUp(Point q, std::uint64_t modifiers) {
    pressed_ = false;
    // The target is worked out again at the release point. Letting go before the delay has passed,
    // or over another target, places nothing.
    if (gesture_ && gesture_->window && gesture_->preview && coordinator_.preferences().dragEnabled &&
        target(q, modifiers) == gesture_->preview) {
        // Both references point into the gesture, so it may be reset only after placing. The frame
        // passed as original is the one from mouse-down, before the drag moved the window.
        const ManagedWindow& window = *gesture_->window;
        const Target& shown = *gesture_->preview;
        coordinator_.place(PlacementBatch{
            .requests = {FrameRequest{window.id, shown.frame, shown.usable, true}},
            .report = true,
            .original = window.frame,
            .adoptAsManual = true,
            .recordHistory = true,
        });
    }
    cancelPreview();
    // Comes after pressed_ is cleared, because the coordinator holds refreshes while the button is
    // down.
    coordinator_.requestRefresh(false);
}

} // namespace quillmar
