/*
 * Runs GroupCommands against a desk of published values, without moving a window. The commands
 * read windows, focus and groups from these values, and their effects come back as changed groups
 * and preferences or as entries in the batches, activated and keptDisplays lists. A batch is
 * merely stored, so a test plays the placement itself: it calls onResult for a window and then
 * completion, in that order, and checks what the commands do at each point. Setting busy or
 * trusted stands for the state of the whole application.
 */
#include "app/GroupCommands.hpp"

#include "platform/sim/SimPlatform.hpp"
#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

// The group commands over published values of their own, a preferences record edited in place, and a
// placement that only keeps the batches.
struct GroupDesk : ::testing::Test {
    // The loop comes first because the simulated platform is constructed from it.
    VirtualLoop loop;
    SimPlatform sim{loop};
    Published<std::vector<WindowGroup>> groups;
    Published<std::optional<UUID>> activeGroup;
    Published<std::unordered_set<WindowID>> selection;
    Published<std::vector<ManagedWindow>> windows;
    Published<std::optional<ManagedWindow>> focused;
    Published<bool> trusted{true};
    Published<bool> busy{false};
    Preferences preferences;
    // The windows a command acts on, set apart from the full window list, so a test that arranges
    // has to fill both.
    std::vector<ManagedWindow> actionList;
    // The usable area starts 20 below the top, so a stack area equal to it cannot be mistaken for
    // the full bounds.
    const DisplayInfo display{"1", "Main", Rect(0, 0, 1000, 800), Rect(0, 20, 1000, 780), true};
    std::vector<PlacementBatch> batches;
    std::vector<WindowID> activated;
    std::vector<WindowID> keptDisplays;
    // Must stay below the members it uses: they are initialised in the order of declaration, and
    // this initialiser already passes sim.windowList and the published values.
    GroupCommands commands{
        sim.windowList,
        GroupView{groups, activeGroup, selection, windows, focused, trusted, busy,
                  [this]() -> const Preferences& { return preferences; },
                  [this](const std::function<void(Preferences&)>& edit) { edit(preferences); },
                  [this] { return actionList; },
                  [](const ManagedWindow& window, const std::vector<ManagedWindow>&) {
                      // A window without a display cannot be described for a saved group, so it
                      // gives no assignment. Otherwise bundle, title and display identify it, over
                      // a full unit rectangle.
                      return window.display
                                 ? std::optional(WindowAssignment{
                                       window.bundle, window.title, {}, *window.display, Rect(0, 0, 1, 1)})
                                 : std::nullopt;
                  },
                  [this] { return std::optional(display); }, [this] { return windows.get(); },
                  [](const DisplayInfo& on) { return on.usable; },
                  [this](PlacementBatch batch) { batches.push_back(std::move(batch)); },
                  [this](const WindowID& id) { activated.push_back(id); },
                  [this](const WindowID& id) { keptDisplays.push_back(id); }}};

    // The bundle is derived from the title, so a saved assignment for "org.example.b" with title
    // "b" matches the window made with title "b". The random part of the id keeps windows of one
    // process apart.
    static ManagedWindow window(std::int32_t pid, const std::string& title, Rect frame) {
        return ManagedWindow{.id = WindowID{pid, UUID::random()},
                             .application = title,
                             .bundle = "org.example." + title,
                             .title = title,
                             .frame = frame,
                             .display = "1",
                             .resizable = true,
                             .movable = true};
    }

    // The pointer leads into the published list, so look the group up again after a command that
    // may change the list instead of keeping it.
    const WindowGroup* find(const UUID& id) const {
        for (const WindowGroup& group : groups.get())
            if (group.id == id)
                return &group;
        return nullptr;
    }
};

TEST_F(GroupDesk, StackingRemembersFirstFramesAndPuttingBackForgetsOnlyWhatGotBack) {
    const ManagedWindow a = window(100, "a", Rect(10, 40, 300, 200));
    const ManagedWindow b = window(200, "b", Rect(400, 40, 300, 200));
    windows = std::vector{a, b};
    actionList = {a, b};
    commands.arrange(false, std::nullopt);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_TRUE(activeGroup.get());
    // No group existed before, so the active one is the group that arranging created.
    const UUID id = *activeGroup.get();
    ASSERT_TRUE(find(id));
    EXPECT_EQ(find(id)->members, (std::vector<WindowID>{a.id, b.id}));
    ASSERT_EQ(batches[0].stacks.size(), 1u);
    EXPECT_EQ(batches[0].requests.size(), 2u);
    EXPECT_EQ(batches[0].stacks[0].area, display.usable);

    // A second result for the same window keeps the frame from before the first stacking.
    batches[0].onResult(FrameResult{a.id, a.frame, Rect(0, 20, 500, 500), true});
    // The first result for a window stores its earlier frame. The third call reports the stacked
    // frame as the earlier one, and storing that would make the way back lead to the stack.
    batches[0].onResult(FrameResult{b.id, b.frame, Rect(0, 20, 500, 500), true});
    batches[0].onResult(FrameResult{a.id, Rect(0, 20, 500, 500), Rect(0, 20, 500, 500), true});
    EXPECT_EQ(find(id)->originalFrames.at(a.id), a.frame);

    bool completed = false;
    commands.unstack([&] { completed = true; });
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1].requests.size(), 2u);
    // The first window got back and the second stopped at x = 5 with the flag false, so the two
    // must be treated differently within one batch.
    batches[1].onResult(FrameResult{a.id, Rect(0, 20, 500, 500), a.frame, true});
    batches[1].onResult(FrameResult{b.id, Rect(0, 20, 500, 500), Rect(5, 20, 500, 500), false});
    // A window that got back also keeps the display it is on, as after a placement by the user;
    // the one that missed its frame must not.
    EXPECT_EQ(keptDisplays, std::vector<WindowID>{a.id});
    EXPECT_FALSE(find(id)->originalFrames.contains(a.id));
    EXPECT_EQ(find(id)->originalFrames.at(b.id), b.frame) << "kept for the next try";
    EXPECT_FALSE(completed) << "the placement runs the completion";
    // Called by hand, as the placement would after its last result.
    batches[1].completion();
    EXPECT_TRUE(completed);
}

TEST_F(GroupDesk, DeletingAStackedGroupWaitsForItsWindowsAndForgetsTheSavedGroup) {
    const ManagedWindow a = window(100, "a", Rect(10, 40, 300, 200));
    windows = std::vector{a};
    const UUID id = UUID::random();
    // The fourth value maps windows to their frames from before stacking. An entry there makes
    // deletion a matter of moving windows first; the index follows it.
    groups = std::vector{WindowGroup{id, "Work", {a.id}, {{a.id, a.frame}}, 0}};
    preferences.namedGroups = std::vector{SavedGroup{id, "Work", {}}};

    // Nothing is deleted while a placement runs, neither a stacked group nor one without frames.
    const UUID named = UUID::random();
    groups.mutate([&](std::vector<WindowGroup>& list) {
        list.push_back(WindowGroup{named, "Mail", {a.id}, {}, 0});
    });
    preferences.namedGroups->push_back(SavedGroup{named, "Mail", {}});
    // Both deletions are tried under busy, because the group without frames needs no batch and
    // could otherwise slip past the check.
    busy = true;
    commands.deleteGroup(id);
    commands.deleteGroup(named);
    EXPECT_TRUE(batches.empty());
    EXPECT_TRUE(find(id));
    EXPECT_TRUE(find(named));
    EXPECT_EQ(preferences.namedGroups->size(), 2u);

    busy = false;
    commands.deleteGroup(named);
    EXPECT_FALSE(find(named)) << "without frames: removed at once";
    commands.deleteGroup(id);
    // One batch in total also shows that deleting the group without frames placed nothing.
    ASSERT_EQ(batches.size(), 1u);
    // Putting windows back works on the active group, so the group to delete is made active first.
    EXPECT_EQ(activeGroup.get(), id);
    EXPECT_TRUE(find(id)) << "the windows go back first";
    // The completion removes the group although no result was reported, so a window that fails to
    // get back does not keep the group alive.
    batches[0].completion();
    EXPECT_FALSE(find(id));
    EXPECT_TRUE(preferences.namedGroups->empty());
    EXPECT_FALSE(activeGroup.get());
}

TEST_F(GroupDesk, CyclingActivatesListedMembersFromTheFocusedOneElseTheIndex) {
    const ManagedWindow a = window(100, "a", Rect(10, 40, 300, 200));
    const ManagedWindow b = window(200, "b", Rect(20, 40, 300, 200));
    const ManagedWindow c = window(300, "c", Rect(30, 40, 300, 200));
    // In the member list but not among the windows, which is how a closed window looks to the
    // commands.
    const WindowID closed{400, UUID::random()};
    windows = std::vector{a, b, c};
    const UUID id = UUID::random();
    // With the closed member skipped, the live ones are a, b and c at positions 0, 1 and 2.
    groups = std::vector{WindowGroup{id, "Stack", {a.id, closed, b.id, c.id}, {}, 0}};
    activeGroup = id;

    focused = c;
    // The focused window is at position 2, so one step on wraps to 0. Without focus the stored
    // index takes over: 0 - 1 wraps to 2, then 2 - 1 gives 1.
    commands.cycleGroup(1);
    focused = std::nullopt;
    commands.cycleGroup(-1);
    commands.cycleGroup(-1);
    EXPECT_EQ(activated, (std::vector<WindowID>{a.id, c.id, b.id})) << "wraps and skips the closed member";
    // The index counts live members: b is at 1 here, though it stands at 2 in the stored list.
    EXPECT_EQ(find(id)->index, 1);

    trusted = false;
    commands.cycleGroup(1);
    EXPECT_EQ(activated.size(), 3u);
}

TEST_F(GroupDesk, RefreshingDropsUnnamedEmptyGroupsAndAddsWindowsMatchingASavedGroup) {
    const ManagedWindow a = window(100, "a", Rect(10, 40, 300, 200));
    const ManagedWindow b = window(200, "b", Rect(20, 40, 300, 200));
    windows = std::vector{b};
    const UUID unnamed = UUID::random();
    const UUID named = UUID::random();
    const UUID restored = UUID::random();
    groups = std::vector{WindowGroup{unnamed, "Stack", {a.id}, {{a.id, a.frame}}, 0},
                         WindowGroup{named, "Work", {a.id}, {}, 0}};
    // Matches the open window by bundle, title and display, which lets the named group gain a
    // member it never held.
    const WindowAssignment saved{"org.example.b", "b", {}, "1", Rect(0, 0, 1, 1)};
    preferences.namedGroups =
        std::vector{SavedGroup{named, "Work", {saved}}, SavedGroup{restored, "Mail", {}}};

    // The unnamed group loses its one window and goes, frames included. The named one loses the
    // same window but stays, and takes in the match.
    commands.refresh({b.id});
    ASSERT_EQ(groups->size(), 2u);
    EXPECT_FALSE(find(unnamed));
    EXPECT_EQ(find(named)->members, std::vector<WindowID>{b.id});
    ASSERT_TRUE(find(restored)) << "a saved group is live even without windows";
    EXPECT_TRUE(find(restored)->members.empty());
}

TEST_F(GroupDesk, ANamedGroupLeftWithoutWindowsKeepsItsPlaceAndIndex) {
    const ManagedWindow a = window(100, "a", Rect(10, 40, 300, 200));
    const ManagedWindow b = window(200, "b", Rect(20, 40, 300, 200));
    windows = std::vector{b};
    const UUID named = UUID::random();
    const UUID stack = UUID::random();
    // The saved group has no assignments, so the open window cannot join it and it really ends up
    // empty. The stack behind it keeps a member, which makes a change of order visible.
    groups = std::vector{WindowGroup{named, "Work", {a.id}, {}, 2},
                         WindowGroup{stack, "Stack", {b.id}, {{b.id, b.frame}}, 0}};
    preferences.namedGroups = std::vector{SavedGroup{named, "Work", {}}};

    commands.refresh({b.id});
    ASSERT_EQ(groups->size(), 2u);
    EXPECT_EQ(groups->front().id, named);
    EXPECT_TRUE(groups->front().members.empty());
    // The index is kept at 2 even with no members to point to.
    EXPECT_EQ(groups->front().index, 2);
}

TEST_F(GroupDesk, NothingIsArrangedOrPutBackOnceStopped) {
    const ManagedWindow a = window(100, "a", Rect(10, 40, 300, 200));
    windows = std::vector{a};
    actionList = {a};
    const UUID id = UUID::random();
    groups = std::vector{WindowGroup{id, "Stack", {a.id}, {{a.id, Rect(0, 20, 100, 100)}}, 0}};
    // Everything else allows both commands: trusted, not busy, an active group and a remembered
    // frame. Stopping alone must hold them back.
    activeGroup = id;
    commands.stop();
    bool completed = false;
    commands.arrange(true, std::nullopt);
    commands.unstack([&] { completed = true; });
    EXPECT_TRUE(batches.empty());
    // The completion is dropped, not run early, so a caller cannot count on it after stop.
    EXPECT_FALSE(completed);
    EXPECT_EQ(groups->size(), 1u);
}

} // namespace
} // namespace quillmar::testing
