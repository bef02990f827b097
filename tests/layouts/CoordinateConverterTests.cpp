#include "layouts/CoordinateConverter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmar {
namespace {

DisplayInfo screen(std::string id, Rect bounds) {
    return DisplayInfo{id, id, bounds, bounds, false};
}

std::string chosen(Rect rect, const std::vector<DisplayInfo>& displays) {
    const auto display = CoordinateConverter::display(rect, displays);
    return display ? display->id : "none";
}

TEST(CoordinateConverterDisplay, PicksLargestOverlapThenNearestCentre) {
    const std::vector<DisplayInfo> sideBySide{screen("left", Rect(0, 0, 1440, 900)),
                                              screen("right", Rect(1440, 0, 1920, 1080))};
    EXPECT_EQ(chosen(Rect(100, 100, 800, 600), sideBySide), "left");
    EXPECT_EQ(chosen(Rect(1300, 100, 800, 600), sideBySide), "right"); // 660 of 800 points on the right
    EXPECT_EQ(chosen(Rect(-3000, 0, 100, 100), sideBySide), "left");   // off every display: nearest centre
    EXPECT_EQ(chosen(Rect(5000, 500, 100, 100), sideBySide), "right");
    EXPECT_EQ(chosen(Rect(0, 0, 100, 100), {}), "none");

    // A rectangle covering both displays whole: equal overlap, and the second centre is nearer.
    const std::vector<DisplayInfo> stacked{screen("top", Rect(0, 0, 1000, 500)),
                                           screen("bottom", Rect(0, 500, 1000, 500))};
    EXPECT_EQ(chosen(Rect(0, 0, 1000, 1200), stacked), "bottom");
    // Equally far as well: the earlier display keeps it.
    EXPECT_EQ(chosen(Rect(0, 0, 1000, 1000), stacked), "top");
}

TEST(CoordinateConverterNormalize, ExpressesRectanglesAsFractionsOfTheArea) {
    EXPECT_EQ(CoordinateConverter::normalize(Rect(720, 475, 720, 437.5), Rect(0, 25, 1440, 875)),
              Rect(0.5, 0.5142857142857142, 0.5, 0.5));
    // Not clamped: a window hanging off the area reads past 0 and 1.
    EXPECT_EQ(CoordinateConverter::normalize(Rect(-100, 0, 1200, 500), Rect(0, 0, 1000, 500)),
              Rect(-0.1, 0, 1.2, 1));
    EXPECT_EQ(CoordinateConverter::normalize(Rect(10, 10, 10, 10), Rect(0, 0, 0, 500)), Rect(0, 0, 0, 0));
    EXPECT_EQ(CoordinateConverter::normalize(Rect(10, 10, 10, 10), Rect(0, 0, 500, 0)), Rect(0, 0, 0, 0));
}

TEST(CoordinateConverterDenormalize, MapsFractionsBackIntoTheAreaUnclamped) {
    const Rect area(0, 25, 1440, 875);
    EXPECT_EQ(CoordinateConverter::denormalize(Rect(0.5, 0.5, 0.5, 0.5), area), Rect(720, 462.5, 720, 437.5));
    EXPECT_EQ(CoordinateConverter::denormalize(Rect(-0.1, 0, 1.2, 1), Rect(0, 0, 1000, 500)),
              Rect(-100, 0, 1200, 500));
}

} // namespace
} // namespace quillmar
