#include "services/SwitcherGrid.hpp"

#include <algorithm>
#include <cmath>

namespace quillmar {
namespace {

constexpr double largestTile = 240;
constexpr double smallestTile = 120;
constexpr double tileStep = 20;
constexpr double spacing = 10;
constexpr double margin = 20;

// Rects are laid out as a bottom-left system would place them, then turned over into the top-left space
// the views use, so the arithmetic stays that of the bottom-left layout.
Rect topDown(Rect rect, double containerHeight) {
    return Rect(rect.minX(), containerHeight - rect.maxY(), rect.width(), rect.height());
}

// The number of whole `step`s in `length`, as an int no larger than `limit`; 0 for less than one or for
// a length that is not a number.
int wholeSteps(double length, double step, int limit) {
    const double steps = std::trunc(length / step);
    if (!(steps >= 1))
        return 0;
    return steps >= static_cast<double>(limit) ? limit : static_cast<int>(steps);
}

int columnCount(int count, double width, double pitch) {
    const int fit = wholeSteps(0.92 * width - 40 + 10, pitch, count);
    if (fit < 1 || count <= 0)
        return 1;
    const double balanced = std::ceil(std::sqrt(1.6 * static_cast<double>(count)));
    const int columns = balanced >= static_cast<double>(count) ? count : static_cast<int>(balanced);
    return std::max(1, std::min({count, columns, fit}));
}

} // namespace

SwitcherGrid switcherGrid(int count, Size area, double noticeHeight) {
    const int n = std::max(count, 0);
    SwitcherGrid grid;
    grid.noticeHeight = noticeHeight;
    grid.tileWidth = largestTile;
    for (;;) {
        grid.pitch = grid.tileWidth + spacing;
        grid.columns = columnCount(n, area.width, grid.pitch);
        grid.rows = (n + grid.columns - 1) / grid.columns;
        grid.thumbnailHeight = (grid.tileWidth - 16) * 0.62;
        grid.tileHeight = grid.thumbnailHeight + 32 + 16;
        grid.rowPitch = grid.tileHeight + spacing;
        grid.panelHeight = static_cast<double>(grid.rows) * grid.rowPitch - 10 + 40 + noticeHeight;
        if (grid.panelHeight <= 0.92 * area.height || grid.tileWidth <= smallestTile)
            break;
        grid.tileWidth -= tileStep;
    }
    grid.shown = n;
    // At least one row whenever there is an entry, however short the screen: a grid of no rows would
    // show an empty panel that no key can leave through an entry.
    const int maxRows =
        std::max(1, wholeSteps(0.92 * area.height - 40 - noticeHeight + 10, grid.rowPitch, grid.rows));
    if (grid.rows > maxRows) {
        grid.rows = maxRows;
        grid.shown = std::min(maxRows * grid.columns, n);
        grid.panelHeight = noticeHeight + static_cast<double>(maxRows) * grid.rowPitch - 10 + 40;
    }
    grid.panelWidth = static_cast<double>(grid.columns) * grid.pitch - 10 + 40;
    return grid;
}

Rect tileFrame(const SwitcherGrid& grid, int index) {
    const int row = index / grid.columns;
    const int column = index % grid.columns;
    const double x = static_cast<double>(column) * grid.pitch + margin;
    const double y = (grid.panelHeight - margin) - static_cast<double>(row + 1) * grid.tileHeight -
                     static_cast<double>(row) * spacing;
    return topDown(Rect(x, y, grid.tileWidth, grid.tileHeight), grid.panelHeight);
}

SwitcherTileLayout tileLayout(const SwitcherGrid& grid) {
    const double w = grid.tileWidth;
    const double h = grid.tileHeight;
    return SwitcherTileLayout{
        .thumbnail = topDown(Rect(8, 40, w - 16, grid.thumbnailHeight), h),
        .icon = topDown(Rect(8, 12, 24, 24), h),
        .application = topDown(Rect(38, 24, w - 46, 16), h),
        .title = topDown(Rect(38, 8, w - 46, 15), h),
    };
}

Rect noticeFrame(const SwitcherGrid& grid) {
    return topDown(Rect(20, 6, grid.panelWidth - 40, 16), grid.panelHeight);
}

} // namespace quillmar
