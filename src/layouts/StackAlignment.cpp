/*
 * Recomputes the slots of a stack or cascade from the windows' real sizes, then tells whether a
 * window stands in its slot. Only the sizes of the given frames matter for the slots, not their
 * positions.
 */
#include "layouts/StackAlignment.hpp"

#include "layouts/Geometry.hpp"

#include <cmath>

namespace quillmar::StackAlignment {

namespace {

constexpr double slotTolerance = 2.0;

} // namespace

std::vector<Rect> slots(const std::vector<Rect>& frames, Rect area, TilingEngine::StackStyle style,
                        StackRevealMode mode, bool cascade) {
    if (cascade) {
        std::vector<Rect> steps = TilingEngine::cascade(static_cast<int>(frames.size()), area);
        // Only the origins of the computed cascade survive, since each step takes its window's
        // size.
        for (std::size_t i = 0; i < steps.size() && i < frames.size(); ++i)
            steps[i].size = frames[i].size;
        return steps;
    }
    std::vector<Size> sizes;
    sizes.reserve(frames.size());
    for (const Rect& frame : frames)
        sizes.push_back(frame.size);
    return TilingEngine::stack(sizes, area, style, mode);
}

bool inSlot(Rect frame, Rect slot) {
    return Geometry::approximatelyEqual(frame, slot, slotTolerance);
}

// Size is left out, so a window that changed size while moving still counts as arrived.
bool reachedSlot(Rect frame, Rect slot) {
    return std::fabs(frame.minX() - slot.minX()) <= slotTolerance &&
           std::fabs(frame.minY() - slot.minY()) <= slotTolerance;
}

} // namespace quillmar::StackAlignment
