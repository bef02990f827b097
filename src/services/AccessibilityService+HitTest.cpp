#include "platform/AXNames.hpp"
#include "runtime/Sleep.hpp"
#include "services/AccessibilityService.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace quillmar {

namespace {

// How far up from the element under the pointer the walk looks for a candidate's window.
constexpr int maximumElementsExamined = 12;

// The interface takes single-precision coordinates; a value beyond their range would be undefined.
float coordinate(double value) {
    constexpr double limit = std::numeric_limits<float>::max();
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(std::clamp(value, -limit, limit));
}

} // namespace

Task<StackHoverHit> AccessibilityService::stackHoverHit(Point point,
                                                        std::unordered_set<WindowID> candidates) {
    return stackHoverHitTask(guard_.weak(), this, point, std::move(candidates));
}

Task<StackHoverHit> AccessibilityService::stackHoverHitTask(WeakGuard alive, AccessibilityService* self,
                                                            Point point,
                                                            std::unordered_set<WindowID> candidates) {
    co_await yield();
    if (!alive)
        co_return StackHoverHit::unavailable();
    co_return self->hitTest(point, candidates);
}

StackHoverHit AccessibilityService::hitTest(Point point, const std::unordered_set<WindowID>& candidates) {
    if (!trusted() || isCancelled())
        return StackHoverHit::unavailable();
    configure();

    AXElement current;
    const AXElement systemWide = accessibility_.systemWide();
    if (accessibility_.elementAtPosition(systemWide, coordinate(point.x), coordinate(point.y), current) !=
            AXError::success ||
        !current)
        return StackHoverHit::unavailable();
    std::int32_t pid = 0;
    if (accessibility_.pid(current, pid) != AXError::success)
        return StackHoverHit::unavailable();

    // The candidates of that process, with the elements of those still recorded, looked up once for the walk.
    std::vector<std::pair<WindowID, AXElement>> owned;
    bool anyOwned = false;
    for (const WindowID& candidate : candidates) {
        if (candidate.pid != pid)
            continue;
        anyOwned = true;
        if (const Record* found = record(candidate))
            owned.emplace_back(candidate, found->element);
    }
    if (!anyOwned)
        return StackHoverHit::blocked();

    for (int examined = 1;; ++examined) {
        if (isCancelled())
            return StackHoverHit::unavailable();
        for (const auto& [candidate, element] : owned)
            if (element == current)
                return StackHoverHit::member(candidate);
        const auto role = readString(current, AXName::role);
        if (role == AXName::sheetRole)
            return StackHoverHit::blocked();
        // Another window of the same process, which is none of the candidates.
        if (role == AXName::windowRole)
            return StackHoverHit::unavailable();
        auto next = readElement(current, AXName::window);
        if (!next)
            next = readElement(current, AXName::parent);
        if (!next || *next == current || examined == maximumElementsExamined)
            return StackHoverHit::unavailable();
        current = *next;
    }
}

} // namespace quillmar
