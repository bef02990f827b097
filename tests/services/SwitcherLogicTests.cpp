#include "services/SwitcherLogic.hpp"

#include "services/WindowOrderFixtures.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace quillmar {
namespace {

using SwitcherLogic::Direction;
using testing::makeWindow;
using testing::Titles;
using testing::titles;
using WindowServer::VisibleWindow;

TEST(SwitcherLogicMove, MovesThroughTheGridAndWraps) {
    struct Case {
        int index;
        Direction direction;
        int count;
        int columns;
        int expected;
    };
    // 7 tiles in 3 columns: rows 0 1 2 / 3 4 5 / 6.
    const Case cases[] = {
        {1, Direction::up, 7, 3, 4},
        {0, Direction::up, 7, 3, 6},
        {2, Direction::up, 7, 3, 5},
        {4, Direction::up, 7, 3, 1},
        {3, Direction::down, 7, 3, 6},
        {4, Direction::down, 7, 3, 1},
        {5, Direction::down, 7, 3, 2},
        {6, Direction::down, 7, 3, 0},
        {0, Direction::left, 7, 3, 6},
        {6, Direction::right, 7, 3, 0},
        {3, Direction::right, 7, 3, 4},
        {10, Direction::next, 7, 3, 0},
        {-3, Direction::previous, 7, 3, 6},
        {4, Direction::previous, 7, 3, 3},
        // No columns counts as one column.
        {2, Direction::up, 5, 0, 1},
        {4, Direction::down, 5, 0, 0},
        {0, Direction::up, 5, -2, 4},
        // More columns than tiles: one short row, so up and down stay put.
        {1, Direction::up, 3, 8, 1},
        {2, Direction::down, 3, 8, 2},
        // No tiles, or a single one.
        {0, Direction::next, 0, 3, 0},
        {5, Direction::up, -1, 3, 0},
        {0, Direction::next, 1, 1, 0},
        // Sums of index and count must not overflow.
        {std::numeric_limits<int>::max(), Direction::previous, std::numeric_limits<int>::max(), 1,
         std::numeric_limits<int>::max() - 2},
        {0, Direction::up, std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwitcherLogic::move(c.index, c.direction, c.count, c.columns), c.expected)
            << "index " << c.index << " direction " << static_cast<int>(c.direction) << " count " << c.count
            << " columns " << c.columns;
}

TEST(SwitcherLogicOrder, FrontmostFirstThenMinimizedInInputOrder) {
    const ManagedWindow a = makeWindow(1, Rect(0, 0, 400, 300), "A");
    const ManagedWindow m1 = makeWindow(1, Rect(0, 0, 400, 300), "M1", true);
    const ManagedWindow b = makeWindow(2, Rect(10, 10, 400, 300), "B");
    const ManagedWindow c = makeWindow(3, Rect(20, 20, 400, 300), "C");
    const ManagedWindow d = makeWindow(4, Rect(30, 30, 400, 300), "D");
    const ManagedWindow m2 = makeWindow(4, Rect(30, 30, 400, 300), "M2", true);
    // On screen, front to back: D, C. A and B have no entry.
    const std::vector<VisibleWindow> visible = {{1, 4, d.frame, 0, "", true}, {2, 3, c.frame, 0, "", true}};

    // Unmatched windows end last in reverse input order; a minimized focused window stays with the minimized.
    EXPECT_EQ(titles(SwitcherLogic::order({a, m1, b, c, d, m2}, visible, m1.id)),
              (Titles{"D", "C", "B", "A", "M1", "M2"}));
    // An unmatched focused window comes first.
    EXPECT_EQ(titles(SwitcherLogic::order({a, m1, b, c, d, m2}, visible, b.id)),
              (Titles{"B", "D", "C", "A", "M1", "M2"}));
}

VisibleWindow offScreen(std::uint32_t number, std::int32_t pid, std::string title, double width,
                        double height, std::int64_t layer = 0) {
    return VisibleWindow{number, pid, Rect(0, 0, width, height), layer, std::move(title), false};
}

std::vector<std::uint32_t> numbers(const std::vector<VisibleWindow>& entries) {
    std::vector<std::uint32_t> result;
    for (const VisibleWindow& e : entries)
        result.push_back(e.id);
    return result;
}

TEST(SwitcherLogicOtherSpaceWindows, KeepsTitledOffScreenWindowsOfRegularApplications) {
    VisibleWindow onScreen = offScreen(2, 10, "Shown", 800, 600);
    onScreen.onScreen = true;
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<VisibleWindow> all = {
        offScreen(1, 10, "Report", 800, 600),      // listed
        onScreen,                                  // on this workspace
        offScreen(3, 10, "Palette", 800, 600, 3),  // not an ordinary layer
        offScreen(4, 99, "Helper", 800, 600),      // not a regular application
        offScreen(5, 10, "Known", 800, 600),       // already listed
        offScreen(6, 10, "", 800, 600),            // no title without screen recording
        offScreen(7, 10, "Narrow", 119.5, 300),    // too small
        offScreen(8, 10, "Short", 300, 79.9),      // too small
        offScreen(9, 10, "Docked", 800, 600),      // minimized, listed as a managed window
        offScreen(10, 10, "Report", 800.9, 600.2), // same whole-point size as window 1
        offScreen(11, 10, "Report", 801, 600),     // a point wider: another window
        offScreen(12, 11, "Report", 800, 600),     // another process
        offScreen(13, 10, "Huge", inf, 1e300),     // absurd sizes still make a key
        offScreen(14, 10, "Huge", inf, 1e300),
    };
    const auto listed =
        SwitcherLogic::otherSpaceWindows(all, {5}, {10, 11}, {SwitcherLogic::minimizedKey(10, "Docked")});
    EXPECT_EQ(numbers(listed), (std::vector<std::uint32_t>{1, 11, 12, 13}));

    EXPECT_TRUE(SwitcherLogic::otherSpaceWindows(all, {}, {}, {}).empty());
}

TEST(SwitcherLogicPidsWithWindows, CountsRealWindowsOnOrOffScreen) {
    VisibleWindow shown = offScreen(5, 5, "", 800, 600);
    shown.onScreen = true;
    const std::vector<VisibleWindow> list = {
        offScreen(1, 1, "Narrow", 119.5, 300),
        offScreen(2, 2, "Square", 500, 500),
        offScreen(3, 3, "", 500, 500),
        offScreen(4, 4, "", 500, 501),
        shown,
        offScreen(6, 6, "Menu", 800, 600, 24),
    };
    EXPECT_EQ(SwitcherLogic::pidsWithWindows(list), (std::set<std::int32_t>{2, 4, 5}));
}

} // namespace
} // namespace quillmar
