/*
 * Checks how Rect handles negative sizes, shared area and exact equality, by building small
 * rectangles and comparing the results with worked-out numbers.
 */
#include "models/Rect.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

TEST(Rect, AccessorsAreStandardized) {
    // Negative sizes extend back from the given corner: x runs from 100 - 40 = 60 to 100, and y
    // from 50 - 20 = 30 to 50.
    const Rect r(100, 50, -40, -20);
    EXPECT_EQ(r.minX(), 60);
    EXPECT_EQ(r.maxX(), 100);
    EXPECT_EQ(r.minY(), 30);
    EXPECT_EQ(r.maxY(), 50);
    EXPECT_EQ(r.width(), 40);
    EXPECT_EQ(r.height(), 20);
    EXPECT_EQ(r.standardized(), Rect(60, 30, 40, 20));
}

TEST(Rect, IntersectionIsNullUnlessAreaIsShared) {
    const Rect a(0, 0, 10, 10);
    EXPECT_EQ(a.intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
    EXPECT_TRUE(a.intersection(Rect(10, 0, 10, 10)).isNull()); // touching edge
    EXPECT_TRUE(a.intersection(Rect(20, 20, 1, 1)).isNull());
    EXPECT_TRUE(a.intersection(Rect::null()).isNull());
    EXPECT_FALSE(a.intersects(Rect(10, 10, 5, 5))); // touching corner
    EXPECT_TRUE(Rect::null().isEmpty());
}

TEST(Rect, EqualityIsExactAndNaNEqualsNothing) {
    // In doubles 0.1 + 0.2 is 0.30000000000000004, so a comparison with a tolerance would fail
    // here.
    EXPECT_NE(Rect(0, 0, 0.1 + 0.2, 1), Rect(0, 0, 0.3, 1));
    const double nan = std::nan("");
    EXPECT_NE(Rect(nan, 0, 1, 1), Rect(nan, 0, 1, 1));
}

} // namespace
} // namespace quillmar
