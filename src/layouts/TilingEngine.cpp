/*
 * Computes window rectangles by plain arithmetic on counts, sizes and an area, keeping no state
 * between calls. Tiling works in two stages: cells are first laid out in a unit square, where 1 is
 * the full width or height, and each is then mapped into the area together with the gap. Stacking
 * keeps the given window sizes instead: one axis gets a preferred step, then both axes are solved
 * separately for a start offset and a final step. Cascades size their own frames and borrow just
 * the strip height from stacks.
 */
#include "layouts/TilingEngine.hpp"

#include "layouts/CoordinateConverter.hpp"
#include "layouts/Geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace quillmar::TilingEngine {
namespace {

// With these bounds neither side of a main split vanishes: a ratio of 0.95 becomes 0.8 and leaves
// 0.2 of the width to the other windows.
constexpr double ratioFloor = 0.2;
constexpr double ratioCeiling = 0.8;
constexpr double minimumStackReveal = 18;
constexpr double cascadeScale = 0.72;
constexpr double cascadeMinimumStep = 4;
constexpr double cascadeMaximumStep = 28;

// Columns of a grid: ceil(sqrt(count × aspect)), at least 1 and, since a row never holds more
// than `count` cells, at most `count`. The clamp happens in floating point so that an infinite or
// NaN aspect (an area of no height) never reaches the integer conversion.
int gridColumns(int count, double aspect) {
    // For 5 cells and an aspect of 1.6 this is ceil(sqrt(8)) = ceil(2.83) = 3 columns.
    const double columns = std::ceil(std::sqrt(static_cast<double>(count) * aspect));
    // The negated test also catches NaN, which fails every comparison and so yields 1.
    if (!(columns >= 2))
        return 1;
    if (columns >= static_cast<double>(count))
        return count;
    return static_cast<int>(columns);
}

// Callers pass a count of at least 2; that keeps `rest` at 1 or more, so neither 1 / n nor 1 / m
// divides by zero.
std::vector<Rect> unitCells(Tiling layout, int count, Rect area, double ratio) {
    if (layout == Tiling::grid)
        return grid(count, area.width() / area.height());
    std::vector<Rect> cells;
    cells.reserve(static_cast<std::size_t>(count));
    const double n = static_cast<double>(count);
    switch (layout) {
    case Tiling::columns:
        for (int i = 0; i < count; ++i)
            cells.emplace_back(static_cast<double>(i) * (1 / n), 0, 1 / n, 1);
        return cells;
    case Tiling::rows:
        for (int i = 0; i < count; ++i)
            cells.emplace_back(0, static_cast<double>(i) * (1 / n), 1, 1 / n);
        return cells;
    case Tiling::monocle:
        cells.assign(static_cast<std::size_t>(count), Rect(0, 0, 1, 1));
        return cells;
    case Tiling::mainStack:
    case Tiling::masterGrid: {
        // The argument order matters for a NaN ratio: std::max keeps its first argument when the
        // comparison fails, so NaN becomes 0.2.
        const double r = std::min(ratioCeiling, std::max(ratioFloor, ratio));
        const Rect region(r, 0, 1 - r, 1);
        cells.emplace_back(0, 0, r, 1);
        const int rest = count - 1;
        if (layout == Tiling::mainStack) {
            const double m = static_cast<double>(rest);
            for (int i = 0; i < rest; ++i)
                cells.push_back(CoordinateConverter::denormalize(
                    Rect(0, static_cast<double>(i) * (1 / m), 1, 1 / m), region));
        } else {
            // The grid fills just the region beside the main cell, so its aspect is that of the
            // region. For a 1600 by 1000 area and r = 0.5 it is 0.8, and 4 remaining windows get
            // ceil(sqrt(3.2)) = 2 columns.
            for (const Rect& cell : grid(rest, area.width() * (1 - r) / area.height()))
                cells.push_back(CoordinateConverter::denormalize(cell, region));
        }
        return cells;
    }
    case Tiling::grid: // handled above
    case Tiling::manual:
        break;
    }
    return cells;
}

// The largest step at which each window after the first still ends within `length`, from k * step
// + lengths[k] <= length. For a length of 1000 and windows of 600, 700 and 500 the candidates are
// 300 and 250, so the result is 250. It is negative when a later window is longer than `length`.
double smallestFit(const std::vector<double>& lengths, double length) {
    double fit = 0;
    for (std::size_t k = 1; k < lengths.size(); ++k) {
        const double candidate = (length - lengths[k]) / static_cast<double>(k);
        if (k == 1 || candidate < fit)
            fit = candidate;
    }
    return fit;
}

} // namespace

Size preferredReveal(StackStyle style, StackReveal reveal, int count) {
    const bool desktop = style == StackStyle::desktop;
    if (reveal == StackReveal::left)
        return Size{desktop ? 40.0 : 36.0, 0};
    // Between 4 and 8 windows the height falls linearly and meets both fixed values without a
    // jump: 6 desktop windows get 52 - 2 * 5 = 42. `diagonal` takes this path too.
    double height = 0;
    if (count <= 4)
        height = desktop ? 52 : 44;
    else if (count >= 8)
        height = desktop ? 32 : 28;
    else if (desktop)
        height = 52 + static_cast<double>(count - 4) * -20 * 0.25;
    else
        height = 44 + static_cast<double>(count - 4) * -16 * 0.25;
    return Size{0, height};
}

std::vector<Rect> grid(int count, double aspect) {
    std::vector<Rect> cells;
    if (count < 1)
        return cells;
    cells.reserve(static_cast<std::size_t>(count));
    const int perRow = gridColumns(count, aspect);
    // Integer division rounded up, so a partly filled row counts: 5 cells at 3 per row make 2
    // rows, and the last holds 2 cells, each half the width.
    const int rows = (count + perRow - 1) / perRow;
    for (int j = 0; j < rows; ++j) {
        const int k = std::min(count - j * perRow, perRow);
        const double kd = static_cast<double>(k);
        for (int i = 0; i < k; ++i)
            cells.emplace_back(static_cast<double>(i) * (1 / kd), static_cast<double>(j) / rows, 1 / kd,
                               1.0 / rows);
    }
    return cells;
}

std::vector<Rect> frames(Tiling layout, int count, Rect area, double gap, double ratio) {
    if (count <= 0 || layout == Tiling::manual)
        return {};
    // A lone window takes the area as it is, whatever the layout, with neither gap nor ratio
    // applied.
    if (count == 1)
        return {area};
    std::vector<Rect> result;
    result.reserve(static_cast<std::size_t>(count));
    for (const Rect& cell : unitCells(layout, count, area, ratio))
        result.push_back(Geometry::cell(cell, area, gap));
    return result;
}

AxisPlacement stackAxis(const std::vector<double>& lengths, double length, double preferredStep,
                        double minimumReveal) {
    const double fit = lengths.size() < 2 ? preferredStep : smallestFit(lengths, length);
    // The outer min lets the preferred step win over the minimum reveal. It also holds the step at
    // 0 on the axis that does not advance, where the preferred step is 0.
    double step = std::min(std::max(minimumReveal, fit), preferredStep);
    // Whole steps keep the offsets even; a step below 1 stays fractional, since rounding it down
    // would put all windows at the same offset.
    if (step >= 1)
        step = std::floor(step);

    if (lengths.empty())
        return {std::floor(std::max(length, 0.0) * 0.5), step};
    // The farthest end need not belong to the last window: with lengths 900 and 300 and a step of
    // 50 the ends are 900 and 350, so the extent is 900.
    std::optional<double> extent;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        const double reach = static_cast<double>(k) * step + lengths[k];
        if (!extent || reach > *extent)
            extent = reach;
    }
    // Centres the whole stack. One that is too long starts at 0, so it overruns at the far end and
    // not at both.
    return {std::floor(std::max(length - *extent, 0.0) * 0.5), step};
}

bool revealsLeft(Rect area, StackRevealMode mode) {
    return mode == StackRevealMode::left ||
           (mode == StackRevealMode::automatic && area.width() / area.height() >= 4);
}

Size stackStep(Rect area, StackStyle style, StackRevealMode mode, int count) {
    const double spans = count > 1 ? static_cast<double>(count - 1) : 1;
    double stepX = 0;
    double stepY = 0;
    if (revealsLeft(area, mode))
        stepX = preferredReveal(style, StackReveal::left, count).width;
    else
        stepY = preferredReveal(style, StackReveal::top, count).height;
    // Five desktop windows showing their tops prefer 47, but in an area 400 high the cap is 400 *
    // 0.36 / 4 = 36.
    return Size{std::min(stepX, area.width() * 0.42 / spans), std::min(stepY, area.height() * 0.36 / spans)};
}

std::vector<Rect> stack(const std::vector<Size>& sizes, Rect area, StackStyle style, StackRevealMode mode) {
    if (sizes.empty() || area.width() <= 0 || area.height() <= 0)
        return {};
    const bool horizontal = revealsLeft(area, mode);
    const Size step = stackStep(area, style, mode, static_cast<int>(sizes.size()));
    const double stepX = step.width;
    const double stepY = step.height;

    std::vector<double> widths;
    std::vector<double> heights;
    widths.reserve(sizes.size());
    heights.reserve(sizes.size());
    for (const Size& size : sizes) {
        widths.push_back(size.width);
        heights.push_back(size.height);
    }
    // The minimum reveal applies just to the axis that advances. A crowded stack can still go
    // below it, because `stackStep` has already lowered the preferred step: 9 windows in a height
    // of 300 get 13.5, floored to 13.
    const AxisPlacement x = stackAxis(widths, area.width(), stepX, horizontal ? minimumStackReveal : 0);
    const AxisPlacement y = stackAxis(heights, area.height(), stepY, horizontal ? 0 : minimumStackReveal);

    std::vector<Rect> result;
    result.reserve(sizes.size());
    for (std::size_t j = 0; j < sizes.size(); ++j) {
        const double jd = static_cast<double>(j);
        result.emplace_back(area.minX() + x.start + jd * x.step, area.minY() + y.start + jd * y.step,
                            sizes[j].width, sizes[j].height);
    }
    return result;
}

std::vector<Rect> cascade(int count, Rect area) {
    if (count <= 0 || area.width() <= 0 || area.height() <= 0)
        return {};
    const double width = cascadeScale * area.width();
    const double height = cascadeScale * area.height();
    const double spans = count > 1 ? static_cast<double>(count - 1) : 1;

    // Spreads the 0.28 of the width that a frame leaves free over the steps, within 4 to 28. The
    // lower bound wins over fitting: 31 frames in a width of 300 would need 2.8 but step by 4, so
    // the last ones pass the right edge.
    const double dx =
        std::min(std::max((area.width() - cascadeScale * area.width()) / spans, cascadeMinimumStep),
                 cascadeMaximumStep);
    // Vertical steps never exceed the title-bar strip a desktop stack of this many windows shows.
    const double cap = preferredReveal(StackStyle::desktop, StackReveal::top, count).height;
    const double dy =
        std::max(std::min((area.height() - cascadeScale * area.height()) / spans, cap), cascadeMinimumStep);

    std::vector<Rect> result;
    result.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const double kd = static_cast<double>(k);
        result.emplace_back(area.minX() + kd * dx, area.minY() + kd * dy, width, height);
    }
    return result;
}

} // namespace quillmar::TilingEngine
