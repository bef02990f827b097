#include "layouts/Geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillmar {
namespace {

struct CellCase {
    const char* name;
    Rect fraction;
    Rect area;
    double gap;
    Rect expected;
};

TEST(GeometryCell, TurnsFractionsIntoFramesWithGapsOnInnerEdgesOnly) {
    const Rect menuBarArea(0, 25, 1440, 875);
    const CellCase cases[] = {
        {"unit square keeps the area", Rect(0, 0, 1, 1), Rect(0, 25, 1440, 875), 8, Rect(0, 25, 1440, 875)},
        {"unit square keeps a fractional area", Rect(0, 0, 1, 1), Rect(0.25, 24.5, 1439.3, 875.7), 8,
         Rect(0.25, 24.5, 1439.3, 875.7)},
        {"left half", Rect(0, 0, 0.5, 1), Rect(0, 0, 1000, 800), 8, Rect(0, 0, 496, 800)},
        {"right half", Rect(0.5, 0, 0.5, 1), Rect(0, 0, 1000, 800), 8, Rect(504, 0, 496, 800)},
        {"first third lands on a whole point", Rect(0, 0, 1.0 / 3.0, 1), menuBarArea, 8,
         Rect(0, 25, 476, 875)},
        {"middle third", Rect(1.0 / 3.0, 0, 1.0 / 3.0, 1), menuBarArea, 8, Rect(484, 25, 472, 875)},
        {"zero gap insets nothing", Rect(0, 0, 0.5, 1), Rect(0, 0, 1000, 800), 0, Rect(0, 0, 500, 800)},
        {"negative gap insets nothing", Rect(0.5, 0, 0.5, 1), Rect(0, 0, 1000, 800), -8,
         Rect(500, 0, 500, 800)},
        // An odd half gap rounds each inner edge to the nearest point.
        {"odd gap", Rect(0.5, 0, 0.5, 1), Rect(0, 0, 1000, 800), 5, Rect(503, 0, 497, 800)},
        // Raw width 1: no horizontal inset, and the top-left quarter's bottom edge is inner.
        {"one point wide", Rect(0.5, 0, 0.001, 0.5), Rect(0, 0, 1000, 800), 8, Rect(500, 0, 1, 396)},
        // Edges within 0.0001 of the border count as outer.
        {"near-border fractions are outer", Rect(0.00005, 0.00005, 0.9999, 0.9999), Rect(0, 0, 1000, 800), 8,
         Rect(0, 0, 1000, 800)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Geometry::cell(c.fraction, c.area, c.gap), c.expected) << c.name;
}

TEST(GeometryCell, NeighboursEndAFullGapApart) {
    const Rect area(13.5, 40, 1917, 1000);
    for (int n : {3, 5, 7}) {
        for (int i = 0; i + 1 < n; ++i) {
            const Rect a = Geometry::cell(Rect(i * (1.0 / n), 0, 1.0 / n, 1), area, 10);
            const Rect b = Geometry::cell(Rect((i + 1) * (1.0 / n), 0, 1.0 / n, 1), area, 10);
            EXPECT_EQ(b.minX() - a.maxX(), 10) << n << " columns, edge " << i;
        }
    }
}

TEST(GeometryCell, CollapsedCellFallsBackToTheUnroundedInset) {
    // A zero-width fraction rounds both side edges to 300: the unrounded rectangle comes back.
    const Rect zeroWidth = Geometry::cell(Rect(0.3, 0, 0, 1), Rect(0, 0, 1000, 800), 8);
    EXPECT_EQ(zeroWidth, Rect(300, 0, 0, 800));
    // Both edges of a sliver inside one point round to the same value.
    const Rect sliver = Geometry::cell(Rect(0.3001, 0.2, 0.0002, 0.5), Rect(0, 0, 1000, 800), 8);
    EXPECT_EQ(sliver.origin.x, 0 + 0.3001 * 1000);
    EXPECT_EQ(sliver.size.width, 1000 * 0.0002);
}

TEST(GeometryFit, ShrinksAndPushesInside) {
    const Rect screen(0, 0, 1440, 900);
    EXPECT_EQ(Geometry::fit(Rect(-100, 100, 2000, 500), screen), Rect(0, 100, 1440, 500));
    EXPECT_EQ(Geometry::fit(Rect(200, 100, 600, 400), screen), Rect(200, 100, 600, 400));
    EXPECT_EQ(Geometry::fit(Rect(1200, 800, 600, 400), screen), Rect(840, 500, 600, 400));
    EXPECT_EQ(Geometry::fit(Rect(100, -50, 300, 2000), screen), Rect(100, 0, 300, 900));
}

TEST(GeometryAnchor, HugsTheNearerEdgeAndStaysInside) {
    const Rect container(0, 0, 1440, 900);
    struct Case {
        Size size;
        Rect target;
        Point expected;
    } cases[] = {
        {{600, 400}, Rect(840, 0, 600, 900), {840, 0}},
        {{700, 400}, Rect(840, 0, 600, 900), {740, 0}},      // too wide: right edges stay aligned
        {{700, 400}, Rect(0, 0, 600, 900), {0, 0}},          // left target keeps its left edge
        {{700, 500}, Rect(0, 450, 720, 450), {0, 400}},      // bottom half: bottom edges aligned
        {{600, 400}, Rect(320, 0, 800, 900), {320, 0}},      // equally far from both sides: left and top win
        {{2000, 1000}, Rect(840, 0, 600, 900), {0, 0}},      // larger than the container: its top-left
        {{500, 300}, Rect(1200, 700, 600, 400), {940, 600}}, // clamped back inside
    };
    for (const auto& c : cases) {
        const Point p = Geometry::anchor(c.size, c.target, container);
        EXPECT_EQ(p, c.expected) << c.size.width << "x" << c.size.height << " at " << c.target.minX();
    }
}

TEST(GeometryApproximatelyEqual, ToleranceIsInclusiveAndNaNNeverMatches) {
    const Rect base(100, 100, 800, 600);
    EXPECT_TRUE(Geometry::approximatelyEqual(base, Rect(102, 100, 800, 600), 2));
    EXPECT_TRUE(Geometry::approximatelyEqual(base, Rect(100, 98, 800, 600), 2));
    EXPECT_TRUE(Geometry::approximatelyEqual(base, Rect(100, 100, 802, 598), 2));
    EXPECT_FALSE(Geometry::approximatelyEqual(base, Rect(102.001, 100, 800, 600), 2));
    EXPECT_FALSE(Geometry::approximatelyEqual(base, Rect(100, 100, 800, 602.5), 2));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(Geometry::approximatelyEqual(base, Rect(nan, 100, 800, 600), 2));
    EXPECT_FALSE(Geometry::approximatelyEqual(base, base, nan));
}

} // namespace
} // namespace quillmar
