#pragma once

// Frames for automatic tiling, stacks and cascades. Knows nothing of windows: it takes counts,
// sizes and an area in screen points and answers rectangles in the order of its inputs.

#include "models/Rect.hpp"
#include "models/StackRevealMode.hpp"
#include "models/Tiling.hpp"

#include <vector>

namespace quillmar::TilingEngine {

// Which strip sizes a stack uses: over a display's whole tiling area, or inside one custom zone.
enum class StackStyle {
    desktop,
    zone,
};

// Which strip of each stacked window stays visible; `diagonal` is a cascade (top and left).
enum class StackReveal {
    top,
    left,
    diagonal,
};

// The preferred visible strip: its width for `left`, its height otherwise (the other component 0).
Size preferredReveal(StackStyle style, StackReveal reveal, int count);

// One frame per window, in window order; empty for `manual` or a count below 1.
std::vector<Rect> frames(Tiling layout, int count, Rect area, double gap, double ratio);

// Whether a stack over `area` keeps the left edges visible (else the title bars): "Automatic" does
// so for areas at least four times as wide as high.
bool revealsLeft(Rect area, StackRevealMode mode);

// The step between stacked windows: the preferred strip, capped so that the strips of `count` windows
// take at most 0.42 of the width or 0.36 of the height. The other component is 0.
Size stackStep(Rect area, StackStyle style, StackRevealMode mode, int count);

// One frame per size (back to front), each keeping its size, stepped so a strip of each stays visible.
std::vector<Rect> stack(const std::vector<Size>& sizes, Rect area, StackStyle style, StackRevealMode mode);

// `count` frames of 0.72 of the area stepping right and down; the first is at the top-left and at the back.
std::vector<Rect> cascade(int count, Rect area);

// Building blocks of `frames` and `stack`, declared here so they can be checked on their own.

// Unit cells of an even grid of `count` cells whose columns follow `aspect` (width / height);
// rows fill from the top and the last row holds the remainder with wider cells.
std::vector<Rect> grid(int count, double aspect);

struct AxisPlacement {
    double start = 0;
    double step = 0;
};

// Start offset and step of a stack along one axis of `length`: the step keeps every window inside
// where it can, but never exceeds `preferredStep` and, below that, never goes under `minimumReveal`.
AxisPlacement stackAxis(const std::vector<double>& lengths, double length, double preferredStep,
                        double minimumReveal);

} // namespace quillmar::TilingEngine
