/*
 * Checks where the preview panel goes and how image and caption sit inside it. The image is fitted
 * into its box, the panel is sized around it, placed beside the point and kept within the visible
 * frame of the screen there. Points and screens come in with y pointing up, while the resulting
 * panel has y pointing down.
 */
#include "services/StackPreviewLayout.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

// Screens in the platform's bottom-left space: a 1440 × 900 main screen with a 25-point bar on top, and
// a 1920 × 1080 screen to its right.
const ScreenDescription mainScreen{1, "Main", Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), {}};
const ScreenDescription rightScreen{2, "Right", Rect(1440, 0, 1920, 1080), Rect(1440, 40, 1920, 1040), {}};

// The panel is 16 wider and 42 higher than the image, starts 28 right of the point and is centred
// on it vertically: 500 − 39 = 461. From x 1340 it would reach 1744, past the screen, so it moves
// left to 1340 − 28 − 376 = 936. Near the top it must end at 875 − 8 = 867, so it starts at 789.
TEST(StackPreviewLayout, FitsTheImageAndPlacesThePanelBesideThePointInsideTheScreen) {
    struct Case {
        const char* name;
        Size image;
        Point near;
        Size imageBox; // the image's frame size
        Rect panel;    // bottom-left space, as the platform places it
    };
    const Case cases[] = {
        {"wide", {1000, 100}, {400, 500}, {360, 36}, Rect(428, 461, 376, 78)},
        {"tall: width raised to 160", {100, 1000}, {400, 500}, {160, 240}, Rect(428, 359, 176, 282)},
        {"no height counts as 1", {500, 0}, {400, 500}, {360, 1}, Rect(428, 478.5, 376, 43)},
        {"near the right edge: to the left", {1000, 100}, {1340, 500}, {360, 36}, Rect(936, 461, 376, 78)},
        {"near the bottom: 8 above it", {1000, 100}, {400, 10}, {360, 36}, Rect(428, 8, 376, 78)},
        {"near the top: 8 below the bar", {1000, 100}, {400, 870}, {360, 36}, Rect(428, 789, 376, 78)},
        {"on the secondary screen", {1000, 100}, {3300, 60}, {360, 36}, Rect(2896, 48, 376, 78)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout =
            StackPreview::panelLayout(c.image, {360, 240}, c.near, {mainScreen, rightScreen},
                                      CaptureScreen{mainScreen.frame, mainScreen.visibleFrame, 2});
        EXPECT_EQ(layout.image.size, c.imageBox);
        // Turned over against the first screen's height.
        EXPECT_EQ(layout.panel,
                  Rect(c.panel.minX(), 900 - c.panel.maxY(), c.panel.width(), c.panel.height()));
    }
}

// Both rectangles are relative to the panel. The caption ends at 30, 4 above the image, and the
// image ends at 70, 8 short of the panel's height of 78.
TEST(StackPreviewLayout, PutsTheCaptionAboveTheImageInsideThePanel) {
    const auto layout =
        StackPreview::panelLayout({1000, 100}, {360, 240}, {400, 500}, {mainScreen}, std::nullopt);
    EXPECT_EQ(layout.image, Rect(8, 34, 360, 36));
    EXPECT_EQ(layout.caption, Rect(10, 12, 356, 18));
}

// The point lies on no screen, so the panel would start at x −472. The main screen moves it to its
// margin of 8; without screens it stays there.
TEST(StackPreviewLayout, FallsBackToTheMainScreenThenToNoClamping) {
    const Point outside{-500, 500};
    const auto onMain =
        StackPreview::panelLayout({1000, 100}, {360, 240}, outside, {mainScreen},
                                  CaptureScreen{mainScreen.frame, mainScreen.visibleFrame, 1});
    EXPECT_EQ(onMain.panel.minX(), 8);
    const auto unclamped = StackPreview::panelLayout({1000, 100}, {360, 240}, outside, {}, std::nullopt);
    EXPECT_EQ(unclamped.panel, Rect(-472, -539, 376, 78)) << "no screens: the top counts as 0";
}

// The medium box is the one the layouts above are worked out with.
TEST(StackPreviewLayout, ImageBoxesBySize) {
    EXPECT_EQ(StackPreview::maximumImage(PreviewSize::small), (Size{260, 180}));
    EXPECT_EQ(StackPreview::maximumImage(PreviewSize::medium), (Size{360, 240}));
    EXPECT_EQ(StackPreview::maximumImage(PreviewSize::large), (Size{480, 320}));
}

} // namespace
} // namespace quillmar
