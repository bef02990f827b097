/*
 * Runs custom layouts through the whole app on a simulated desktop and checks where the windows
 * end up. Tests open their windows, call begin, apply a layout and let the loop go idle before
 * reading frames, because the placement finishes on the loop. Stacks are read from what the hover
 * feature received. The tests on drag use and deletion work on the preferences alone and need no
 * windows.
 */
#include "PlacementFixture.hpp"

#include "layouts/Geometry.hpp"

namespace quillmar::testing {
namespace {

struct CustomLayouts : PlacementTest {
    // Makes equal, full-height columns as fractions of the area, with a gap of 10 and a margin of
    // 20. Without a display the layout applies to the active one.
    static CustomLayout columns(int count, std::optional<std::string> display = std::nullopt) {
        std::vector<Zone> zones;
        // The cast keeps the division from being done in integers, which would start every column
        // at 0. With a count of 2 the columns start at 0 and 0.5, each 0.5 wide.
        for (int i = 0; i < count; ++i)
            zones.push_back(Zone::make(Rect(static_cast<double>(i) / count, 0, 1.0 / count, 1)));
        return CustomLayout::make("Columns", std::move(display), std::move(zones), 10, 20);
    }

    // Each window opens 20 further right than the last. The titles sort in opening order up to ten
    // windows, which the stack test relies on; "w10" would sort before "w2".
    void openWindows(int count) {
        for (int i = 0; i < count; ++i)
            open(100 + i, Rect(10.0 + 20 * i, 40, 300, 300), "w" + std::to_string(i));
    }
};

TEST_F(CustomLayouts, OneWindowPerZoneReadsNoWindowList) {
    openWindows(2);
    begin();
    const CustomLayout layout = columns(3);
    // Taken after the windows are opened and the app has begun, so just the queries made by
    // applying the layout are compared.
    const std::size_t queries = sim.windowList.queries();
    app().applyCustom(layout);
    loop.runUntilIdle();
    EXPECT_EQ(sim.windowList.queries(), queries);
    // The layout's own margin and gap, not the settings'.
    const Rect area = Geometry::inset(usable, 20);
    EXPECT_EQ(snapshot("w0").frame, Geometry::cell(layout.zones[0].rect, area, 10));
    EXPECT_EQ(snapshot("w1").frame, Geometry::cell(layout.zones[1].rect, area, 10));
    EXPECT_EQ(app().message.get(), "2 windows placed.");
    // Two windows in three zones share none, so the placement is reported with an empty list of
    // stacks.
    EXPECT_TRUE(features.hover->placedStacks.back().empty());
}

TEST_F(CustomLayouts, ZonesWithSeveralWindowsBecomeStacks) {
    openWindows(5);
    begin();
    const CustomLayout layout = columns(2);
    app().applyCustom(layout);
    loop.runUntilIdle();
    const std::vector<StackPlacement>& stacks = features.hover->placedStacks.back();
    ASSERT_EQ(stacks.size(), 2u);
    // Five windows over two zones split as three and two, the earlier zone taking the odd one.
    EXPECT_EQ(stacks[0].windows.size(), 3u);
    EXPECT_EQ(stacks[1].windows.size(), 2u);
    const Rect area = Geometry::inset(usable, 20);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(stacks[i].area, Geometry::cell(layout.zones[i].rect, area, 10)) << i;
        EXPECT_EQ(stacks[i].style, TilingEngine::StackStyle::zone) << i;
        EXPECT_FALSE(stacks[i].cascade) << i;
    }
    // Back to front: each window was opened in front of the ones before it.
    for (const StackPlacement& stack : stacks) {
        // Looks titles up in the order of the stack's members, not of the window list, so the
        // sorted check tests the stack's own order. Titles need not be consecutive, just
        // ascending.
        std::vector<std::string> titles;
        for (const WindowID& member : stack.windows)
            for (const ManagedWindow& window : app().windows.get())
                if (window.id == member)
                    titles.push_back(window.title);
        EXPECT_TRUE(std::is_sorted(titles.begin(), titles.end())) << ::testing::PrintToString(titles);
    }
}

TEST_F(CustomLayouts, TheTargetIsTheLayoutsDisplayElseTheActiveOne) {
    sim.screens.add(screen(2, Rect(1440, 0, 1440, 900)));
    open(100, Rect(10, 40, 300, 300), "left");
    open(200, Rect(1500, 40, 300, 300), "right");
    begin();
    // With no focused window and the pointer at x 100, on the left display, the left one is
    // expected to be active.
    app().focused = std::nullopt;
    sim.pointer.position = Point{100, 800};
    const auto titles = [&](const CustomLayout& layout) {
        std::vector<std::string> list;
        for (const ManagedWindow& window : app().customCandidates(layout))
            list.push_back(window.title);
        return list;
    };
    EXPECT_EQ(titles(columns(2, "2")), std::vector<std::string>{"right"});
    // "gone" names a display that is not connected, so the layout falls back to the active one,
    // just like a layout that names none.
    EXPECT_EQ(titles(columns(2, "gone")), std::vector<std::string>{"left"});
    EXPECT_EQ(titles(columns(2)), std::vector<std::string>{"left"});

    // Selected windows go to the target display, wherever they are.
    app().selection = std::unordered_set<WindowID>{id("left"), id("right")};
    // "left" starts on the first display, so this also shows that applying a layout moves a window
    // across displays.
    app().applyCustom(columns(2, "2"));
    loop.runUntilIdle();
    EXPECT_EQ(snapshot("left").display, "2");
    EXPECT_EQ(snapshot("right").display, "2");

    // Without any display there is not even an active one to fall back to, so the list is empty
    // although two windows are still selected.
    app().displays = std::vector<DisplayInfo>{};
    EXPECT_TRUE(titles(columns(2, "2")).empty());
}

TEST_F(CustomLayouts, DragUseIsExclusivePerDisplay) {
    begin();
    const CustomLayout a = columns(2, "X"), b = columns(2, "X"), c = columns(2, "Y");
    const CustomLayout d = columns(2), e = columns(2);
    // Starts with every layout on, a state that breaks the one-per-display rule on purpose, so
    // that each layout turned off by a call can be seen.
    app().updatePreferences([&](Preferences& p) {
        p.layouts = {a, b, c, d, e};
        for (CustomLayout& layout : p.layouts)
            layout.useForDrag = true;
        p.customDrag = false;
    });
    const auto uses = [&] {
        std::vector<std::optional<bool>> list;
        for (const CustomLayout& layout : app().preferences().layouts)
            list.push_back(layout.useForDrag);
        return list;
    };
    // Typed as optionals so that the expected lists can be written in the same type as the
    // collected ones.
    const std::optional<bool> on = true, off = false;
    struct Case {
        const char* name;
        UUID layout;
        bool enabled;
        std::vector<std::optional<bool>> expected;
        bool customDrag;
    } const cases[] = {
        {"enabling turns the display's others off", a.id, true, {on, off, on, on, on}, true},
        {"disabling touches nothing else", a.id, false, {off, off, on, on, on}, true},
        {"layouts without a display share one", e.id, true, {off, off, on, off, on}, true},
        {"an unknown id", UUID::random(), true, {off, off, on, off, on}, true},
    };
    // The rows build on each other, since all act on the same preferences. Enabling a turns b off;
    // disabling a then leaves both off with custom dragging still on; enabling e turns d off, as
    // neither names a display; the unknown id changes nothing.
    for (const Case& test : cases) {
        app().setDragLayout(test.layout, test.enabled);
        EXPECT_EQ(uses(), test.expected) << test.name;
        EXPECT_EQ(app().preferences().customDrag, test.customDrag) << test.name;
    }
}

TEST_F(CustomLayouts, DeletingALayoutRemovesItsBinding) {
    begin();
    const CustomLayout layout = columns(2);
    // The key is spelled out here, which pins the form under which a layout's shortcut is stored.
    const std::string action = "layout." + layout.id.uuidString();
    app().updatePreferences([&](Preferences& p) {
        p.layouts.push_back(layout);
        p.shortcuts.insert_or_assign(action, Shortcut{18, 0x1800});
    });
    // Taken once the layout and its binding are in, so the comparison shows that deleting an
    // unknown id leaves the whole record as it was.
    const Preferences before = app().preferences();
    app().deleteLayout(UUID::random());
    EXPECT_EQ(app().preferences(), before);

    app().deleteLayout(layout.id);
    EXPECT_EQ(app().preferences().layouts.size(), before.layouts.size() - 1);
    EXPECT_FALSE(app().preferences().shortcuts.contains(action));
}

} // namespace
} // namespace quillmar::testing
