/*
 * Pins down two pieces of zone arithmetic in unit-square coordinates: freeRect finds room for
 * another zone among existing ones, and adjust moves or resizes a single zone. Tables feed each
 * function directly and compare whole rectangles. Several expected values repeat the arithmetic,
 * such as 1 - 0.3, because a rounded decimal could differ in its last bit.
 */
#include "layouts/ZoneGeometry.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace quillmar {
namespace {

// With 0.96 of the width taken, the remaining strip is 0.04, too thin to offer, so the result
// falls back to the stepped position that a full layout gets. The overlap row expects an origin of
// 0.5, not 0.501.
TEST(ZoneGeometryFreeRect, FindsTheLargestUncoveredRectangle) {
    struct Case {
        const char* name;
        std::vector<Rect> zones;
        Rect expected;
    } cases[] = {
        {"empty layout", {}, Rect(0, 0, 1, 1)},
        {"left half taken", {Rect(0, 0, 0.5, 1)}, Rect(0.5, 0, 0.5, 1)},
        // Both halves are as large; the right one is visited first and a tie does not displace it.
        {"top-left quarter taken", {Rect(0, 0, 0.5, 0.5)}, Rect(0.5, 0, 0.5, 1)},
        {"an overlap of 0.001 is ignored",
         {Rect(0, 0, 0.501, 1), Rect(0.5, 0, 0.5, 0.5)},
         Rect(0.5, 0.5, 0.5, 0.5)},
        {"edges outside the unit square are clamped", {Rect(-0.5, -0.5, 1, 2)}, Rect(0.5, 0, 0.5, 1)},
        {"strips below 0.05 are not offered",
         {Rect(0, 0, 0.96, 1)},
         Rect(0.1 + 0.04, 0.1 + 0.04, 0.35, 0.35)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoneGeometry::freeRect(c.zones), c.expected) << c.name;
}

TEST(ZoneGeometryFreeRect, FullLayoutStepsDiagonallyOverEightPlaces) {
    std::vector<Rect> zones{Rect(0, 0, 1, 1)};
    EXPECT_EQ(ZoneGeometry::freeRect(zones), Rect(0.14, 0.14, 0.35, 0.35));
    for (int count = 2; count <= 9; ++count) {
        zones.push_back(Rect(0, 0, 1, 1));
        // The offset depends on the zone count modulo 8: seven zones give 0.38, eight wrap to 0.1
        // and nine return to 0.14. The farthest square ends at 0.73, still inside the layout.
        const double offset = 0.1 + 0.04 * (count % 8);
        EXPECT_EQ(ZoneGeometry::freeRect(zones), Rect(offset, offset, 0.35, 0.35)) << count << " zones";
    }
}

// The rectangle with a NaN edge must not disturb the search: the answer equals the one for the
// left half alone.
TEST(ZoneGeometryFreeRect, IgnoresNaNEdges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ZoneGeometry::freeRect({Rect(nan, 0, 0.5, 1), Rect(0, 0, 0.5, 1)}), Rect(0.5, 0, 0.5, 1));
}

// A move keeps the size and limits the origin, so 0.8 + 0.1 becomes 0.7 for a width of 0.3. A
// resize keeps the origin and limits the size to between 0.05 and the distance to the border.
TEST(ZoneGeometryAdjust, MovesAndResizesInsideTheUnitSquare) {
    struct Case {
        const char* name;
        Rect zone;
        Size delta;
        bool resizing;
        Rect expected;
    } cases[] = {
        {"move is clamped at the right and top",
         Rect(0.8, 0.1, 0.3, 0.3),
         {0.1, -0.2},
         false,
         Rect(1 - 0.3, 0, 0.3, 0.3)},
        {"move inside", Rect(0.2, 0.2, 0.3, 0.3), {0.1, 0.25}, false, Rect(0.2 + 0.1, 0.2 + 0.25, 0.3, 0.3)},
        {"move is clamped at the left", Rect(0.1, 0.5, 0.3, 0.3), {-0.4, 0}, false, Rect(0, 0.5, 0.3, 0.3)},
        {"resize keeps the origin",
         Rect(0.1, 0.1, 0.3, 0.3),
         {0.2, 0.1},
         true,
         Rect(0.1, 0.1, 0.3 + 0.2, 0.3 + 0.1)},
        {"resize stops at the border",
         Rect(0.6, 0.5, 0.3, 0.3),
         {0.5, 0.5},
         true,
         Rect(0.6, 0.5, 1 - 0.6, 1 - 0.5)},
        {"resize keeps the minimum",
         Rect(0.1, 0.1, 0.3, 0.3),
         {-0.5, -0.28},
         true,
         Rect(0.1, 0.1, 0.05, 0.05)},
        {"the border wins over the minimum",
         Rect(0.97, 0.2, 0.03, 0.3),
         {-0.5, 0},
         true,
         Rect(0.97, 0.2, 1 - 0.97, 0.3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoneGeometry::adjust(c.zone, c.delta, c.resizing), c.expected) << c.name;
}

TEST(ZoneGeometryAdjust, NonFiniteDeltaChangesNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Rect zone(0.2, 0.2, 0.3, 0.3);
    for (bool resizing : {false, true}) {
        EXPECT_EQ(ZoneGeometry::adjust(zone, {inf, nan}, resizing), zone);
        // Only x is compared, because the finite 0.1 may still change the other axis.
        EXPECT_EQ(ZoneGeometry::adjust(zone, {nan, 0.1}, resizing).origin.x, 0.2);
    }
}

} // namespace
} // namespace quillmar
