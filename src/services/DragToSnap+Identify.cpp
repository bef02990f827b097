#include "services/DragToSnap.hpp"

#include "runtime/Sleep.hpp"
#include "services/AccessibilityService.hpp"
#include "services/DragCandidates.hpp"
#include "services/WindowServer.hpp"

#include <chrono>
#include <optional>

namespace quillmar {

namespace {

// Between the two looks at the candidates: long enough for a dragged window to have moved again.
constexpr Duration passInterval = std::chrono::milliseconds(35);
constexpr int passes = 2;

} // namespace

Task<void> DragToSnap::sample(WeakGuard alive, DragToSnap* self, std::vector<Candidate> candidates) {
    if (!alive)
        co_return;
    const auto focused = self->coordinator_.focusedWindow();
    const auto probed =
        DragCandidates::probed(std::move(candidates), focused ? std::optional(focused->id) : std::nullopt);

    for (int pass = 0; pass < passes; ++pass) {
        if (pass > 0)
            co_await sleep(passInterval); // cut short by cancellation, which the next test catches
        if (isCancelled() || !alive)
            co_return;
        if (self->probeWindowList(probed))
            co_return;
        for (const Candidate& candidate : probed) {
            if (isCancelled())
                co_return;
            const auto frame = co_await self->coordinator_.ax().currentFrame(candidate.window.id);
            // Mouse events ran while the service answered: the press may have ended, or a new one begun.
            if (!alive || isCancelled())
                co_return;
            if (frame && self->confirm(candidate.window, candidate.window.frame, *frame))
                co_return;
        }
    }
}

bool DragToSnap::probeWindowList(const std::vector<Candidate>& probed) {
    bool listed = false;
    for (const Candidate& candidate : probed)
        listed = listed || candidate.visible.has_value();
    if (!listed)
        return false;
    const auto list = WindowServer::visibleWindows(ports_.windowList);
    for (const Candidate& candidate : probed) {
        if (!candidate.visible)
            continue;
        for (const WindowServer::VisibleWindow& entry : list) {
            if (entry.id != candidate.visible->id || entry.pid != candidate.visible->pid)
                continue;
            if (confirm(candidate.window, candidate.visible->frame, entry.frame))
                return true;
            break;
        }
    }
    return false;
}

bool DragToSnap::confirm(const ManagedWindow& window, Rect from, Rect to) {
    if (!gesture_)
        return false;
    const Point pointerMove{gesture_->pointer.x - gesture_->start.x, gesture_->pointer.y - gesture_->start.y};
    if (!DragCandidates::followsPointer(from, to, pointerMove, coordinator_.preferences().sensitivity))
        return false;
    gesture_->window = window;
    // Show at once what the pointer is already over, instead of waiting for the next dragged event.
    updateTarget(target(gesture_->pointer, gesture_->modifiers));
    return true;
}

} // namespace quillmar
