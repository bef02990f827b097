/*
 * Checks how custom layouts choose their windows, turn them into a placement batch and change the
 * stored preferences. The commands read displays, windows and selection through a view whose
 * callbacks return the fixture's own members, so a test sets those members and calls a command
 * directly. Batches are collected instead of carried out, which lets a test inspect the request
 * itself. Edits go straight into the fixture's preferences.
 */
#include "app/CustomLayoutCommands.hpp"

#include "models/ShortcutAction.hpp"
#include "platform/sim/SimPlatform.hpp"
#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

// Two displays side by side; the first is the active one. The placement only keeps the batches.
struct LayoutDesk : ::testing::Test {
    VirtualLoop loop;
    SimPlatform sim{loop};
    // Each usable area leaves out the top 20 of the display, so 800 becomes 780. The second
    // display starts at x 1000, where the first ends.
    Published<std::vector<DisplayInfo>> displays{std::vector{
        DisplayInfo{"1", "Left", Rect(0, 0, 1000, 800), Rect(0, 20, 1000, 780), true},
        DisplayInfo{"2", "Right", Rect(1000, 0, 1000, 800), Rect(1000, 20, 1000, 780), false},
    }};
    Published<std::unordered_set<WindowID>> selection;
    Published<std::optional<ManagedWindow>> focused;
    Preferences preferences;
    std::vector<ManagedWindow> windows;
    // Kept apart from the full window list and filled by hand: a test that sets a selection has to
    // put the same windows here too.
    std::vector<ManagedWindow> actionList;
    std::vector<PlacementBatch> batches;
    // Built last because it takes the window list and the published values above. The active
    // display is read from the first entry, so the display list must not be empty when that
    // callback runs.
    CustomLayoutCommands commands{
        sim.windowList,
        CustomLayoutView{displays, selection, focused, [this]() -> const Preferences& { return preferences; },
                         [this](const std::function<void(Preferences&)>& edit) { edit(preferences); },
                         [this] { return actionList; }, [this] { return std::optional(displays.get()[0]); },
                         [this] { return windows; },
                         [this](PlacementBatch batch) { batches.push_back(std::move(batch)); }}};

    // The window count makes the first part of the id unique: the first window gets 100, the third
    // 102. A display other than "1" puts the frame at x 1010, inside the right display.
    ManagedWindow& add(const std::string& title, const std::string& display, bool minimized = false) {
        windows.push_back(
            ManagedWindow{.id = WindowID{static_cast<std::int32_t>(100 + windows.size()), UUID::random()},
                          .title = title,
                          .frame = Rect(display == "1" ? 10 : 1010, 40, 300, 200),
                          .display = display,
                          .minimized = minimized,
                          .resizable = true,
                          .movable = true});
        // The reference points into the vector, so a later add may invalidate it.
        return windows.back();
    }

    // Keeps the order of the list, so the comparisons check the order of the candidates as well as
    // their names.
    static std::vector<std::string> titles(const std::vector<ManagedWindow>& list) {
        std::vector<std::string> names;
        for (const ManagedWindow& window : list)
            names.push_back(window.title);
        return names;
    }
};

TEST_F(LayoutDesk, CandidatesAreTheSelectionElseTheEligibleWindowsOfTheLayoutsDisplay) {
    add("left", "1");
    add("right", "2");
    add("hidden", "2", true);
    add("right too", "2");
    const Zone whole = Zone::make(Rect(0, 0, 1, 1));
    const CustomLayout right = CustomLayout::make("Right", "2", {whole}, 0, 0);
    const CustomLayout gone = CustomLayout::make("Gone", "9", {whole}, 0, 0);
    // "hidden" is on the right display too but is minimized, which leaves two candidates.
    EXPECT_EQ(titles(commands.customCandidates(right)), (std::vector<std::string>{"right", "right too"}));
    EXPECT_EQ(titles(commands.customCandidates(gone)), std::vector<std::string>{"left"})
        << "a layout whose display is not connected applies to the active one";

    actionList = {windows[0], windows[3]};
    selection = std::unordered_set<WindowID>{windows[0].id, windows[3].id};
    // With a selection, the display no longer filters: "left" is on display 1 and is still a
    // candidate for a layout of display 2.
    EXPECT_EQ(titles(commands.customCandidates(right)), (std::vector<std::string>{"left", "right too"}));
}

TEST_F(LayoutDesk, ApplyingPlacesOneManualBatchWithAStackForAZoneOfSeveralWindows) {
    add("a", "2");
    add("b", "2");
    add("c", "2");
    const CustomLayout layout = CustomLayout::make(
        "Halves", "2", {Zone::make(Rect(0, 0, 0.5, 1)), Zone::make(Rect(0.5, 0, 0.5, 1))}, 0, 0);
    // A layout without zones has nowhere to put the three waiting windows, so it must not send
    // even an empty batch.
    commands.applyCustom(CustomLayout::make("Empty", "2", {}, 0, 0));
    EXPECT_TRUE(batches.empty());

    commands.applyCustom(layout);
    ASSERT_EQ(batches.size(), 1u);
    const PlacementBatch& batch = batches[0];
    // Three windows over two zones give one zone two windows and the other one. Each window has
    // its own request, but just the shared zone becomes a stack.
    EXPECT_EQ(batch.requests.size(), 3u);
    EXPECT_TRUE(batch.adoptAsManual);
    EXPECT_TRUE(batch.recordHistory);
    ASSERT_EQ(batch.stacks.size(), 1u);
    EXPECT_EQ(batch.stacks[0].style, TilingEngine::StackStyle::zone);
    EXPECT_EQ(batch.stacks[0].windows.size(), 2u);
}

TEST_F(LayoutDesk, DragUseIsOnePerDisplayAndDeletingALayoutDropsItsShortcut) {
    const CustomLayout first = CustomLayout::make("First", "1", {}, 0, 0, true);
    const CustomLayout second = CustomLayout::make("Second", "1", {}, 0, 0);
    const CustomLayout other = CustomLayout::make("Other", "2", {}, 0, 0, true);
    preferences.layouts = {first, second, other};
    preferences.customDrag = false;

    // A random id matches no layout, and the call must return before it switches custom dragging
    // on.
    commands.setDragLayout(UUID::random(), true);
    EXPECT_FALSE(preferences.customDrag) << "an unknown layout changes nothing";

    // Turning the second layout on turns the first off, as both belong to display 1, and also
    // enables custom dragging, which was off.
    commands.setDragLayout(second.id, true);
    EXPECT_EQ(preferences.layouts[0].useForDrag, false);
    EXPECT_EQ(preferences.layouts[1].useForDrag, true);
    EXPECT_EQ(preferences.layouts[2].useForDrag, true) << "another display keeps its own";
    EXPECT_TRUE(preferences.customDrag);

    // The binding is stored under an id derived from the layout's, so it would outlive the layout
    // unless the deletion removes both.
    preferences.shortcuts[ShortcutAction::layoutID(second.id)] = Shortcut{12, 0x1800, "⌃⌥Q"};
    commands.deleteLayout(second.id);
    ASSERT_EQ(preferences.layouts.size(), 2u);
    // The layout that was third moves up to index 1, which shows that the middle one was removed
    // and the order kept.
    EXPECT_EQ(preferences.layouts[1].id, other.id);
    EXPECT_FALSE(preferences.shortcuts.contains(ShortcutAction::layoutID(second.id)));
}

} // namespace
} // namespace quillmar::testing
