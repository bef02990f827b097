/*
 * Checks how a snap target becomes what the overlay panel is told to draw. show turns the frame
 * and the preferences into a look: the frame is mirrored about the top of the first screen, the
 * tint name is looked up, the opacity is brought into range and the animation choice becomes a
 * fade. A recording panel keeps these looks for comparison, and hide reaches it only after a show.
 */
#include "services/ScreenSpace.hpp"
#include "services/SnapOverlay.hpp"

#include "platform/sim/SimScreens.hpp"
#include "runtime/VirtualLoop.hpp"
#include "support/RecordingSnapOverlay.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

TEST(SnapOverlay, OnlyTheExactTintNamesPickTheirColours) {
    struct Case {
        const char* name;
        OverlayTint tint;
    };
    const Case cases[] = {
        {"Blue", OverlayTint::blue},   {"Mint", OverlayTint::mint},     {"Purple", OverlayTint::purple},
        {"blue", OverlayTint::accent}, {"Accent", OverlayTint::accent}, {"", OverlayTint::accent},
    };
    for (const Case& c : cases)
        EXPECT_EQ(overlayTint(c.name), c.tint) << c.name;
}

TEST(SnapOverlay, FramesMirrorAboutTheFirstScreensTop) {
    VirtualLoop loop;
    SimScreens screens(loop);
    EXPECT_EQ(ScreenSpace::mirrored(Rect(100, 50, 800, 600), ScreenSpace::firstScreenTop(screens)),
              Rect(100, -650, 800, 600));
    EXPECT_EQ(ScreenSpace::mirrored(Point{30, 40}, ScreenSpace::firstScreenTop(screens)), (Point{30, -40}));
    screens.add(ScreenDescription{1, "Main", Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), {}});
    screens.add(ScreenDescription{2, "Above", Rect(0, 900, 1440, 900), Rect(0, 900, 1440, 900), {}});
    // The top is 900, so y becomes 900 - 50 - 600 = 250, and the point at 40 becomes 860. Without
    // screens the top counts as 0, hence -650 above. The second screen, above the first, changes
    // nothing.
    EXPECT_EQ(ScreenSpace::mirrored(Rect(100, 50, 800, 600), ScreenSpace::firstScreenTop(screens)),
              Rect(100, 250, 800, 600));
    EXPECT_EQ(ScreenSpace::mirrored(Point{30, 40}, ScreenSpace::firstScreenTop(screens)), (Point{30, 860}));
}

TEST(SnapOverlay, ShowsWithThePreferencesLookAndHidesOnlyOnceShown) {
    VirtualLoop loop;
    SimScreens screens(loop);
    screens.add(ScreenDescription{1, "Main", Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), {}});
    testing::RecordingSnapOverlay panel;
    SnapOverlay overlay(panel, screens);

    overlay.hide();
    EXPECT_EQ(panel.hides, 0);

    Preferences preferences;
    preferences.overlayTint = "Mint";
    preferences.opacity = 0.4;
    overlay.show(Rect(100, 50, 800, 600), preferences);
    preferences.animate = false;
    // Opacity 7 ends as 1 and the NaN below as 0, so neither reaches the panel as given.
    preferences.opacity = 7;
    overlay.show(Rect(0, 0, 10, 10), preferences);
    preferences.opacity = std::nan("");
    overlay.show(Rect(0, 0, 10, 10), preferences);
    ASSERT_EQ(panel.shown.size(), 3u);
    EXPECT_EQ(panel.shown[0], (SnapOverlayLook{Rect(100, 250, 800, 600), OverlayTint::mint, 0.4, true}));
    EXPECT_FALSE(panel.shown[1].fadeIn);
    EXPECT_EQ(panel.shown[1].fillOpacity, 1);
    EXPECT_EQ(panel.shown[2].fillOpacity, 0);

    overlay.hide();
    EXPECT_EQ(panel.hides, 1);
}

} // namespace
} // namespace quillmar
