#include "layouts/Geometry.hpp"
#include "platform/AXNames.hpp"
#include "runtime/Sleep.hpp"
#include "services/AccessibilityService.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quillmar {

namespace {

// How long an application gets to apply a write before the frame is read back.
constexpr Duration settleTime = std::chrono::milliseconds(75);
constexpr double sizeTolerance = 2;
constexpr double positionTolerance = 1;
// How close the final frame must come to the target for the placement to count as reached.
constexpr double reachTolerance = 2;

// Inclusive, and a difference that is not a number is always too far.
bool tooFar(double a, double b, double tolerance) {
    return !(std::fabs(a - b) <= tolerance);
}

bool sizeOff(const Rect& frame, Size wanted) {
    return tooFar(frame.size.width, wanted.width, sizeTolerance) ||
           tooFar(frame.size.height, wanted.height, sizeTolerance);
}

bool originOff(const Rect& frame, Point wanted) {
    return tooFar(frame.origin.x, wanted.x, positionTolerance) ||
           tooFar(frame.origin.y, wanted.y, positionTolerance);
}

// Where a window of the frame's size belongs: at the target's origin, or, when it kept another size,
// against the side of the target nearer the container's edge.
Point wantedOrigin(const Rect& frame, const Rect& target, const std::optional<Rect>& usable) {
    if (!usable || !sizeOff(frame, target.size))
        return target.origin;
    return Geometry::anchor(frame.size, target, *usable);
}

// Whether one side came as close to the wanted length as the window lets it: within one of its steps,
// or held at its least or greatest length while the wanted one lies beyond.
bool sideAsAllowed(double reached, double wanted, std::optional<double> least, std::optional<double> most,
                   double step) {
    if (!tooFar(reached, wanted, reachTolerance))
        return true;
    if (step > 0 && std::fabs(reached - wanted) < step)
        return true;
    if (least && !tooFar(reached, *least, reachTolerance) && wanted < reached)
        return true;
    return most && !tooFar(reached, *most, reachTolerance) && wanted > reached;
}

// A window whose own constraints keep it from the exact size has reached its target when it is as
// close as they allow and lies where a window of its size is anchored.
bool reachedAsAllowed(const Rect& reached, const Rect& target, const std::optional<Rect>& usable,
                      const AXSizeConstraints& limits) {
    const Point origin = wantedOrigin(reached, target, usable);
    if (tooFar(reached.origin.x, origin.x, reachTolerance) ||
        tooFar(reached.origin.y, origin.y, reachTolerance))
        return false;
    auto side = [](const std::optional<Size>& limit, bool width) -> std::optional<double> {
        if (!limit)
            return std::nullopt;
        return width ? limit->width : limit->height;
    };
    return sideAsAllowed(reached.size.width, target.size.width, side(limits.minimum, true),
                         side(limits.maximum, true), limits.increment.width) &&
           sideAsAllowed(reached.size.height, target.size.height, side(limits.minimum, false),
                         side(limits.maximum, false), limits.increment.height);
}

// The outcome as far as the window got.
FrameResult outcome(const WindowID& id, const Rect& before, const Rect& reached, const Rect& target) {
    return FrameResult{id, before, reached, Geometry::approximatelyEqual(reached, target, reachTolerance)};
}

} // namespace

Task<std::optional<FrameResult>> AccessibilityService::place(FrameRequest request) {
    return placeTask(guard_.weak(), this, std::move(request));
}

Task<std::optional<FrameResult>> AccessibilityService::placeTask(WeakGuard alive, AccessibilityService* self,
                                                                 FrameRequest request) {
    co_await yield();
    if (!alive || isCancelled() || !self->trusted())
        co_return std::nullopt;
    const Record* record = self->record(request.id);
    if (!record)
        co_return std::nullopt;
    // The record may go during a settle wait; the element stays valid to talk to.
    const AXElement element = record->element;
    if (self->readBool(element, AXName::minimized) == true)
        co_return std::nullopt;
    if (self->readBool(element, AXName::fullScreen) == true)
        co_return std::nullopt;
    // The frame the placement starts from is the window's as it is now.
    self->accessibility_.refreshFrame(element);
    const auto before = self->readFrame(element);
    if (!before)
        co_return std::nullopt;
    if (!self->isSettable(element, AXName::position))
        co_return std::nullopt;

    const Rect B = *before;
    const bool mayResize = request.resize && self->isSettable(element, AXName::size);
    const Point O = request.target.origin;
    const Size S = request.resize ? request.target.size : B.size;
    const Rect T(O, S);
    Rect C = B;

    if (mayResize && sizeOff(B, S)) {
        // A window that must shrink and move is made smaller where it stands first, so the move
        // cannot push it against a screen edge at its old size.
        const Size shrunk{std::min(T.size.width, B.size.width), std::min(T.size.height, B.size.height)};
        if (sizeOff(B, shrunk) && originOff(B, O))
            self->setSize(element, shrunk);
        self->setPosition(element, O);
        self->setSize(element, S);
        co_await sleep(settleTime);
        if (!alive)
            co_return outcome(request.id, B, C, T);
        C = self->readFrame(element).value_or(B);
        if (!isCancelled() && sizeOff(C, S)) {
            self->setSize(element, S);
            co_await sleep(settleTime);
            if (!alive)
                co_return outcome(request.id, B, C, T);
            C = self->readFrame(element).value_or(C);
        }
    }

    Rect F = C;
    if (!isCancelled()) {
        const Point P = wantedOrigin(C, T, request.usable);
        if (originOff(C, P)) {
            self->setPosition(element, P);
            const Rect C2 = self->readFrame(element).value_or(C);
            F = C2;
            if (originOff(C2, P)) {
                co_await sleep(settleTime);
                if (!alive)
                    co_return outcome(request.id, B, C2, T);
                F = self->readFrame(element).value_or(C2);
            }
        }
    }

    FrameResult result = outcome(request.id, B, F, T);
    // Only the window's own constraints excuse a frame off the target, where the platform tells them.
    if (!result.reachedTarget)
        if (const auto limits = self->readSizeConstraints(element))
            result.reachedTarget = reachedAsAllowed(F, T, request.usable, *limits);
    if (!result.reachedTarget)
        self->logger_.write("Accessibility", LogLevel::debug,
                            "A window reported a constrained or rejected frame.");
    // A discovery during a wait may have forgotten the window; then there is no snapshot to update.
    if (Record* current = self->record(request.id)) {
        current->window.frame = F;
        // The frame may not be one a read would give (a read that failed), nor its display the frame's.
        current->count.reset();
    }
    co_return result;
}

} // namespace quillmar
