#pragma once

// The window switcher's grid: how large its tiles are, how many columns and rows fit on a screen, how
// many entries are shown, and where each tile and each part of a tile lies. Pure and measured in
// points; computed without measuring any text.

#include "models/Rect.hpp"
#include "services/SwitcherViewPort.hpp"

namespace quillmar {

struct SwitcherGrid {
    double tileWidth = 240;
    // Tile width plus the 10-point gap, across and down.
    double pitch = 250;
    double thumbnailHeight = 0;
    double tileHeight = 0;
    double rowPitch = 0;
    int columns = 1;
    int rows = 0;
    // The entries shown are the first `shown`; the others do not fit.
    int shown = 0;
    double noticeHeight = 0;
    double panelWidth = 0;
    double panelHeight = 0;

    friend bool operator==(const SwitcherGrid&, const SwitcherGrid&) = default;
};

// The grid for `count` entries on a screen whose visible area has that size. Tiles shrink from 240 to
// 120 points wide until the panel fits in 92 % of the height; when even the smallest do not fit, only
// the rows that do are shown, and always at least one.
SwitcherGrid switcherGrid(int count, Size area, double noticeHeight);

// The tile at that index, in the panel (origin top left, y downwards), row by row from the top.
Rect tileFrame(const SwitcherGrid& grid, int index);
// The parts of every tile, in the tile (origin top left).
SwitcherTileLayout tileLayout(const SwitcherGrid& grid);
// The notice's line along the bottom of the panel, in the panel (origin top left).
Rect noticeFrame(const SwitcherGrid& grid);

} // namespace quillmar
