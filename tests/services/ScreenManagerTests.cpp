/*
 * Checks how ScreenManager::displays turns the screens of a simulated desktop into a sorted list
 * of displays. Input frames have their origin at the bottom left with y growing upwards, while the
 * expected bounds and usable areas measure y downwards from the top of the first screen. Each test
 * builds its own VirtualLoop and SimScreens, adds or rearranges screens, and compares the result
 * with literal values. The first screen added acts as the menu-bar screen, so the order of the
 * additions matters.
 */
#include "platform/sim/SimScreens.hpp"
#include "runtime/VirtualLoop.hpp"
#include "services/ScreenManager.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

ScreenDescription screen(std::optional<std::uint32_t> number, Rect frame, Rect visible,
                         EdgeInsets insets = {}) {
    // A screen without a number is still given a name, "Screen 0".
    return {number, "Screen " + std::to_string(number.value_or(0)), frame, visible, insets};
}

// The first test expects this same uppercase text back as the display id, so the two literals must
// change together.
const UUID builtInUUID = *UUID::parse("37D8832A-2D66-02CA-B9F7-8F30A301B230");

TEST(ScreenManager, OneScreenIsFlippedAndPrimary) {
    VirtualLoop loop;
    SimScreens screens(loop);
    // A 25-point menu bar on top and no dock.
    screens.add(screen(1, {0, 0, 1440, 900}, {0, 0, 1440, 875}), builtInUUID);

    const auto displays = ScreenManager::displays(screens);

    ASSERT_EQ(displays.size(), 1u);
    // The usable top edge comes from the flip: 900 - (0 + 875) = 25, which leaves the menu bar's
    // strip above it.
    EXPECT_EQ(displays[0], (DisplayInfo{"37D8832A-2D66-02CA-B9F7-8F30A301B230",
                                        "Screen 1",
                                        {0, 0, 1440, 900},
                                        {0, 25, 1440, 875},
                                        true}));
    EXPECT_EQ(ScreenManager::displays(screens), displays) << "the same display keeps its identifier";
}

TEST(ScreenManager, OrdersByLeftEdgeThenTopEdge) {
    struct Case {
        const char* name;
        std::vector<ScreenDescription> screens;
        std::vector<std::string> expectedIDs;
        std::vector<Rect> expectedBounds;
    };
    // Flipped y is 900 - (y + height), with 900 the height of screen 1. In the second case screen
    // 3 gives 900 - (-2000 + 600) = 2300. Sorting uses the flipped values, so of two screens with
    // equal left edges the physically higher one comes first.
    const std::vector<Case> cases = {
        {"a screen directly above the first comes first",
         {screen(1, {0, 0, 1440, 900}, {0, 0, 1440, 875}),
          screen(2, {0, 900, 1440, 900}, {0, 900, 1440, 900})},
         {"2", "1"},
         {{0, -900, 1440, 900}, {0, 0, 1440, 900}}},
        {"different left edges go left to right whatever the height",
         {screen(1, {0, 0, 1440, 900}, {0, 0, 1440, 900}), screen(2, {-1920, 900, 1920, 1080}, {}),
          screen(3, {1440, -2000, 800, 600}, {})},
         {"2", "1", "3"},
         {{-1920, -1080, 1920, 1080}, {0, 0, 1440, 900}, {1440, 2300, 800, 600}}},
        {"equal left edges go top to bottom",
         {screen(1, {0, 0, 1440, 900}, {}), screen(2, {0, -1080, 1440, 1080}, {}),
          screen(3, {0, 900, 1440, 500}, {})},
         {"3", "1", "2"},
         {{0, -500, 1440, 500}, {0, 0, 1440, 900}, {0, 900, 1440, 1080}}},
    };
    for (const auto& c : cases) {
        VirtualLoop loop;
        SimScreens screens(loop);
        screens.rearrange(c.screens);
        const auto displays = ScreenManager::displays(screens);
        std::vector<std::string> ids;
        std::vector<Rect> bounds;
        for (const auto& display : displays) {
            ids.push_back(display.id);
            bounds.push_back(display.bounds);
        }
        EXPECT_EQ(ids, c.expectedIDs) << c.name;
        EXPECT_EQ(bounds, c.expectedBounds) << c.name;
        // Screen 1 is listed first in each case and has no UUID, so its id is "1" and it alone
        // must be primary, wherever sorting puts it.
        for (const auto& display : displays)
            EXPECT_EQ(display.isPrimary, display.id == "1") << c.name;
    }
}

TEST(ScreenManager, UsableAreaIsClippedToTheSafeArea) {
    struct Case {
        const char* name;
        Rect visible;
        EdgeInsets insets;
        Rect expectedUsable;
    };
    // Insets run top, left, bottom, right. In the first case a top inset of 32 cuts the height to
    // 982 - 32 = 950, and the flip gives y = 32. In the last, the safe area spans y 0 to 82 and
    // the visible frame starts at 882, so they don't overlap and the visible frame is kept whole.
    const std::vector<Case> cases = {
        {"a camera housing shortens a visible frame that reaches into it",
         {0, 0, 1512, 982},
         {32, 0, 0, 0},
         {0, 32, 1512, 950}},
        {"a menu bar taller than the housing is untouched",
         {0, 0, 1512, 945},
         {32, 0, 0, 0},
         {0, 37, 1512, 945}},
        {"side and bottom insets", {0, 0, 1512, 982}, {0, 10, 20, 30}, {10, 0, 1472, 962}},
        {"a safe area missing the visible frame leaves the visible frame",
         {0, 882, 1512, 100},
         {900, 0, 0, 0},
         {0, 0, 1512, 100}},
    };
    for (const auto& c : cases) {
        VirtualLoop loop;
        SimScreens screens(loop);
        screens.add(screen(1, {0, 0, 1512, 982}, c.visible, c.insets));
        const auto displays = ScreenManager::displays(screens);
        // Stops the whole test on a mismatch, since the next line indexes the first element.
        ASSERT_EQ(displays.size(), 1u) << c.name;
        EXPECT_EQ(displays[0].usable, c.expectedUsable) << c.name;
    }
}

TEST(ScreenManager, IdentifiesAndSkipsScreensByTheirNumbers) {
    VirtualLoop loop;
    SimScreens screens(loop);
    // The menu-bar screen has no number: it is left out, yet still sets the flip, and no display is primary.
    screens.add(screen(std::nullopt, {0, 0, 1440, 900}, {0, 0, 1440, 900}));
    screens.add(screen(69733382, {1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}));
    screens.add(screen(7, {-1000, 0, 1000, 800}, {-1000, 0, 1000, 800}), builtInUUID);

    const auto displays = ScreenManager::displays(screens);

    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].id, builtInUUID.uuidString());
    // The flip uses the unnumbered screen's height: 900 - 800 = 100 here, and 900 - 1080 = -180
    // for the taller screen below.
    EXPECT_EQ(displays[0].bounds, Rect(-1000, 100, 1000, 800));
    EXPECT_EQ(displays[1].id, "69733382") << "a display without a UUID is named by its number";
    EXPECT_EQ(displays[1].bounds, Rect(1440, -180, 1920, 1080));
    EXPECT_FALSE(displays[0].isPrimary);
    EXPECT_FALSE(displays[1].isPrimary);
}

TEST(ScreenManager, NoScreensGiveNoDisplays) {
    VirtualLoop loop;
    SimScreens screens(loop);
    EXPECT_TRUE(ScreenManager::displays(screens).empty());
}

} // namespace
} // namespace quillmar
