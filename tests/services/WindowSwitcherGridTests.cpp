/*
 * Checks the arithmetic that lays out the switcher: from the number of entries and the usable area
 * to columns, rows and tile size, then to the frames of tiles, notice and panel. Tiles shrink from
 * 240 points down to 120 before entries are left out. Grid frames count from the top left of the
 * panel, whereas screens are given in the platform's bottom-left space, so the last test also
 * covers the conversion between the two.
 */
#include "services/SwitcherGrid.hpp"
#include "services/SwitcherPanelPlan.hpp"

#include "services/WindowSwitcherFixtures.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace quillmar {
namespace {

using testing::screen;

// Frames are computed bottom-up and turned over, so their last bits may differ from a top-down sum.
void expectFrame(const Rect& actual, const Rect& expected) {
    // These comparisons allow a few units in the last place, where an exact one could fail on
    // rounding alone.
    EXPECT_DOUBLE_EQ(actual.minX(), expected.minX());
    EXPECT_DOUBLE_EQ(actual.minY(), expected.minY());
    EXPECT_DOUBLE_EQ(actual.width(), expected.width());
    EXPECT_DOUBLE_EQ(actual.height(), expected.height());
}

TEST(WindowSwitcherGrid, SizesColumnsRowsAndShownEntries) {
    struct Case {
        const char* name;
        int count;
        Size area;
        // Height reserved for the notice, 0 when there is none.
        double notice;
        double tileWidth;
        // The wish is ceil √(1.6 × count), so 5 entries give ceil √8 = 3 and 40 give √64 = 8. The
        // width of the area can lower it: 200 entries would ask for 18 but get 13.
        int columns;
        int rows;
        // Falls below the count when the smallest tiles do not fit: 13 columns in 7 rows hold 91
        // of the 200 entries.
        int shown;
        // Margins of 20 points surround the tiles and gaps of 10 separate them: 3 × 240 + 2 × 10 +
        // 40 = 780.
        double panelWidth;
        // With the notice, 7 rows would need 887.36 + 28 = 915.36 points. That is not accepted on
        // a 980-point area, so one row goes and 792.88 remain.
        double panelHeight;
    };
    const Case cases[] = {
        {"one entry: one tile at the largest size", 1, {1920, 1055}, 0, 240, 1, 1, 1, 280, 226.88},
        {"5 entries: 3 columns", 5, {1920, 1055}, 0, 240, 3, 2, 5, 780, 423.76},
        {"40 entries: 8 columns once the tiles shrink to fit",
         40,
         {1920, 1055},
         0,
         200,
         8,
         5,
         40,
         1710,
         890.4},
        {"a narrow screen still has one column", 7, {100, 2000}, 0, 240, 1, 7, 7, 280, 1408.16},
        {"tiles shrink until the rows fit", 3, {200, 600}, 0, 200, 1, 3, 3, 240, 546.24},
        {"too many even for the smallest tiles: only the rows that fit",
         200,
         {1920, 980},
         0,
         120,
         13,
         7,
         91,
         1720,
         887.36},
        {"the notice takes a row of them", 200, {1920, 980}, 28, 120, 13, 6, 78, 1720, 792.88},
        {"the notice adds its height", 1, {1920, 1055}, 28, 240, 1, 1, 1, 280, 254.88},
        {"a screen too short for one row still keeps one", 1, {800, 150}, 0, 120, 1, 1, 1, 160, 152.48},
        {"two entries on a screen that holds one tile", 2, {300, 250}, 0, 120, 1, 1, 1, 160, 152.48},
    };
    for (const Case& c : cases) {
        // Tile widths are whole numbers and are compared exactly; the panel's size is a sum with
        // fractions and gets a tolerant comparison.
        const SwitcherGrid grid = switcherGrid(c.count, c.area, c.notice);
        EXPECT_EQ(grid.tileWidth, c.tileWidth) << c.name;
        EXPECT_EQ(grid.columns, c.columns) << c.name;
        EXPECT_EQ(grid.rows, c.rows) << c.name;
        EXPECT_EQ(grid.shown, c.shown) << c.name;
        EXPECT_DOUBLE_EQ(grid.panelWidth, c.panelWidth) << c.name;
        EXPECT_DOUBLE_EQ(grid.panelHeight, c.panelHeight) << c.name;
    }
}

TEST(WindowSwitcherGrid, ScreensWithoutUsableSizeGiveTheSmallestSingleColumn) {
    // Every ordered comparison with NaN is false, so a plain "too small" check would let it pass;
    // it has to end in the same single column.
    for (const Size area :
         {Size{0, 0}, Size{-500, -500},
          Size{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()}}) {
        const SwitcherGrid grid = switcherGrid(4, area, 0);
        EXPECT_EQ(grid.columns, 1);
        EXPECT_EQ(grid.shown, 1);
    }
}

TEST(WindowSwitcherGrid, TilesRowByRowFromTheTopAndTheirParts) {
    // 5 entries in 3 columns of 240-point tiles: panel 780 × 423.76, tiles 186.88 high.
    const SwitcherGrid grid = switcherGrid(5, {1920, 1055}, 28);
    expectFrame(tileFrame(grid, 0), Rect(20, 20, 240, 186.88));
    expectFrame(tileFrame(grid, 2), Rect(520, 20, 240, 186.88));
    // Index 4 in three columns is the second tile of the second row: x is 20 + 240 + 10 = 270, and
    // y moves down by 186.88 + 10.
    const Rect second = tileFrame(grid, 4);
    expectFrame(second, Rect(270, 20 + 196.88, 240, 186.88));
    // The notice lies along the bottom, below the last row's 20-point margin.
    const Rect notice = noticeFrame(grid);
    // The panel is 423.76 + 28 = 451.76 high, so the notice starts at 429.76, below the 423.76
    // where the last row's margin ends.
    EXPECT_DOUBLE_EQ(notice.minY(), grid.panelHeight - 22);
    EXPECT_EQ(notice.width(), 740);
    EXPECT_GT(notice.minY(), second.maxY() + 20);

    // Measured from the tile's own corner. The text starts at 8 + 24 + 6 = 38, right of the icon,
    // and is 240 − 38 − 8 = 194 wide.
    const SwitcherTileLayout parts = tileLayout(grid);
    expectFrame(parts.thumbnail, Rect(8, 8, 224, 138.88));
    expectFrame(parts.icon, Rect(8, 138.88 + 12, 24, 24));
    expectFrame(parts.application, Rect(38, 138.88 + 8, 194, 16));
    expectFrame(parts.title, Rect(38, 138.88 + 25, 194, 15));
}

TEST(WindowSwitcherPanel, OpensCentredOnTheScreenUnderThePointer) {
    // Platform space: the second screen stands to the right of the first, 200 points higher.
    const ScreenDescription left = screen(Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1055));
    const ScreenDescription right = screen(Rect(1920, 200, 1280, 1024), Rect(1920, 200, 1280, 1000));
    const std::vector<ScreenDescription> screens = {left, right};
    struct Case {
        Point pointer;
        Rect visible;
    };
    const Case cases[] = {
        {{2500, 700}, right.visibleFrame},
        {{10, 10}, left.visibleFrame},
        // Between the screens: the first one.
        {{2000, 100}, left.visibleFrame},
    };
    for (const Case& c : cases)
        EXPECT_EQ(switcherScreen(screens, c.pointer)->visibleFrame, c.visible);
    // Without screens there is no first one to fall back on, so the answer is empty.
    EXPECT_EQ(switcherScreen({}, Point{0, 0}), std::nullopt);

    // Centred in the platform space, then turned over against the first screen's top (1080).
    const SwitcherGrid grid = switcherGrid(1, right.visibleFrame.size, 0);
    // The visible area's centre is (1920 + 640, 200 + 500) = (2560, 700). The panel's upper edge
    // is thus at 813.44 from below, and 1080 − 813.44 = 266.56 is its distance from the top.
    const Rect frame = switcherPanelFrame(grid, right.visibleFrame, screens);
    expectFrame(frame, Rect(2560 - 140, 1080 - (700 + 226.88 / 2), 280, 226.88));
    EXPECT_EQ(globalPoint(Point{2560, 700}, screens), (Point{2560, 380}));
}

} // namespace
} // namespace quillmar
