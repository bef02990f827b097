#include "services/DragToSnap.hpp"

#include "runtime/Sleep.hpp"
#include "services/DragTargets.hpp"

#include <chrono>
#include <cmath>

namespace quillmar {

namespace {

// The activation delay as a sleep, rounded up so that the wait never ends before the settle test passes;
// delays beyond an hour are taken as an hour rather than overflowing the clock's count.
Duration sleepFor(double seconds) {
    constexpr double limit = 3600;
    const double nanoseconds = std::ceil(std::min(seconds, limit) * 1e9);
    return Duration(static_cast<Duration::rep>(nanoseconds));
}

} // namespace

std::optional<DragMonitor::Target> DragToSnap::target(Point p, std::uint64_t modifiers) {
    if (!gesture_ || !gesture_->window)
        return std::nullopt;
    return DragTargets::target(p, modifiers, coordinator_.currentDisplays(), coordinator_.preferences(),
                               [this](const DisplayInfo& display) { return coordinator_.area(display); });
}

void DragToSnap::updateTarget(std::optional<Target> target) {
    if (!gesture_)
        return;
    if (!target && !gesture_->waiting)
        return;
    if (target && gesture_->waiting && *target == *gesture_->waiting) {
        settle(*target);
        return;
    }
    gesture_->waiting = target;
    gesture_->entered = ports_.loop.now();
    gesture_->preview.reset();
    overlay_.hide();
    if (!target)
        return;
    const double delay = coordinator_.preferences().activationDelay;
    if (delay > 0) {
        // Never kept or cancelled: a later target or press changes `entered`, which makes it do nothing.
        spawn(ports_.loop, showAfterDelay(guard_.weak(), this, gesture_->entered, sleepFor(delay)));
        return;
    }
    settle(*target);
}

void DragToSnap::settle(const Target& target) {
    if (gesture_->preview == target)
        return;
    const Preferences& preferences = coordinator_.preferences();
    const std::chrono::duration<double> held = ports_.loop.now() - gesture_->entered;
    if (held.count() < preferences.activationDelay)
        return;
    overlay_.show(target.frame, preferences);
    gesture_->preview = target;
}

Task<void> DragToSnap::showAfterDelay(WeakGuard alive, DragToSnap* self, TimePoint entered, Duration delay) {
    co_await sleep(delay);
    if (!alive || !self->gesture_ || self->gesture_->entered != entered)
        co_return;
    const Point p = self->pointerLocation();
    self->updateTarget(self->target(p, self->ports_.pointer.modifierFlags()));
}

} // namespace quillmar
