/*
 * Runs the group commands through the whole application over a simulated desktop. A test opens
 * windows, calls begin, then sets selection, focus or groups directly and issues a command. Groups
 * and preferences can be checked straight after the call, while moved frames and the frontmost
 * process show after the loop has run until idle. Several tests write published values such as
 * busy, trusted or windows by hand to reach a state without playing the events that lead to it.
 */
#include "PlacementFixture.hpp"

namespace quillmar::testing {
namespace {

struct GroupCommands : PlacementTest {
    // Null means the group is gone, which the deletion tests rely on. The pointer leads into the
    // published list and should not be kept across a command.
    const WindowGroup* find(const UUID& id) {
        for (const WindowGroup& group : app().groups.get())
            if (group.id == id)
                return &group;
        return nullptr;
    }
};

TEST_F(GroupCommands, CreatingSavesTheWindowsThatCanBeIdentified) {
    sim.screens.add(screen(2, Rect(1440, 0, 1440, 900)));
    open(100, Rect(10, 40, 300, 300), "a");
    open(200, Rect(20, 40, 300, 300), "b");
    open(300, Rect(1500, 40, 300, 300), "far");
    begin();
    const Preferences before = app().preferences();
    // The selected id belongs to no open window, so there is nothing to group, and neither a live
    // nor a saved group may appear.
    app().selection = std::unordered_set<WindowID>{WindowID{999, UUID::random()}};
    app().createGroup("Nothing");
    EXPECT_EQ(app().preferences(), before) << "no action windows";
    EXPECT_TRUE(app().groups->empty());

    // The third window's display is no longer listed.
    app().displays = std::vector<DisplayInfo>{app().displays.get()[0]};
    app().selection = std::unordered_set<WindowID>{id("a"), id("b"), id("far")};
    app().createGroup("Work");
    // The same name a second time makes a second group with its own id instead of replacing the
    // first, and the newer one becomes active.
    app().createGroup("Work");
    ASSERT_EQ(app().groups->size(), 2u);
    const WindowGroup& group = app().groups.get()[0];
    // The selection is an unordered set, so the order of the members has to come from elsewhere;
    // it is fixed as a, b, far.
    EXPECT_EQ(group.members, (std::vector<WindowID>{id("a"), id("b"), id("far")}));
    EXPECT_NE(group.id, app().groups.get()[1].id);
    EXPECT_EQ(app().activeGroup.get(), app().groups.get()[1].id);
    const auto& saved = *app().preferences().namedGroups;
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].id, group.id);
    EXPECT_EQ(saved[0].name, "Work");
    // Three live members but two saved ones: a window that cannot be described with a display
    // joins the group for now and is left out of the preferences.
    ASSERT_EQ(saved[0].windows.size(), 2u);
    EXPECT_EQ(saved[0].windows[1].title, "b");
}

TEST_F(GroupCommands, CyclingStartsFromTheFocusedMemberElseTheIndexAndWraps) {
    open(100, Rect(10, 40, 300, 300), "a");
    open(200, Rect(20, 40, 300, 300), "b");
    open(300, Rect(30, 40, 300, 300), "c");
    open(400, Rect(40, 40, 300, 300), "outsider");
    begin();
    const UUID group = UUID::random();
    // Members are given by title and expected is a position among them. Where a member is focused,
    // the index is set so that it would lead elsewhere or, for the single member, to the same
    // place: with a focused and index 2, one step back must give 2, not 1.
    struct Case {
        const char* name;
        std::vector<std::string> members;
        std::optional<std::string> focused;
        std::int64_t index;
        int step;
        std::int64_t expected;
    } const cases[] = {
        {"next after the focused", {"a", "b", "c"}, "b", 0, 1, 2},
        {"previous before the focused", {"a", "b", "c"}, "b", 0, -1, 0},
        {"next wraps to the first", {"a", "b", "c"}, "c", 0, 1, 0},
        {"previous wraps to the last", {"a", "b", "c"}, "a", 2, -1, 2},
        {"a focused outsider: from the index", {"a", "b", "c"}, "outsider", 1, 1, 2},
        {"an index past the end wraps", {"a", "b", "c"}, std::nullopt, 4, 1, 2},
        {"a single member", {"b"}, "b", 0, 1, 0},
    };
    for (const Case& c : cases) {
        std::vector<WindowID> members;
        for (const std::string& title : c.members)
            members.push_back(id(title));
        app().groups = std::vector<WindowGroup>{WindowGroup{group, "G", members, {}, c.index}};
        app().activeGroup = group;
        // Set for each case, because the activation in the case before may have changed the focus.
        // An index of 4 with three members and no focus gives (4 + 1) mod 3 = 2.
        app().focused = c.focused ? std::optional(snapshot(*c.focused)) : std::nullopt;
        app().cycleGroup(c.step);
        // The index is updated within the call, whereas the activation needs the loop to run.
        EXPECT_EQ(find(group)->index, c.expected) << c.name;
        loop.runUntilIdle();
        const std::string& activated = c.members[static_cast<std::size_t>(c.expected)];
        // Turns a title into its process: a is 100, b is 200, c is 300.
        EXPECT_EQ(sim.desktop.frontmost(), 100 * (activated[0] - 'a' + 1)) << c.name;
    }

    // No live member: nothing changes.
    app().groups = std::vector<WindowGroup>{WindowGroup{group, "G", {WindowID{999, UUID::random()}}, {}, 5}};
    app().cycleGroup(1);
    EXPECT_EQ(find(group)->index, 5);
}

TEST_F(GroupCommands, DeletingAStackedGroupPutsItsWindowsBackFirst) {
    const AXElement a = open(100, Rect(10, 40, 300, 300), "a");
    open(200, Rect(20, 40, 300, 300), "b");
    begin();
    app().selection = std::unordered_set<WindowID>{id("a"), id("b")};
    app().arrange(false, std::nullopt);
    loop.runUntilIdle();
    const UUID stack = *app().activeGroup.get();
    // Makes sure that stacking moved the window, as the check for its old frame below would
    // otherwise prove nothing.
    ASSERT_NE(frame(a), Rect(10, 40, 300, 300));

    app().busy = true;
    app().deleteGroup(stack);
    EXPECT_NE(find(stack), nullptr) << "refused while a placement runs";
    app().busy = false;

    // The deletion starts a placement and returns; the group is removed when that placement
    // completes in the loop.
    app().deleteGroup(stack);
    EXPECT_NE(find(stack), nullptr) << "stays until its windows are back";
    loop.runUntilIdle();
    EXPECT_EQ(frame(a), Rect(10, 40, 300, 300));
    EXPECT_EQ(find(stack), nullptr);
    EXPECT_FALSE(app().activeGroup.get());
}

TEST_F(GroupCommands, DeletingWithoutTrustOrWindowsRemovesAtOnce) {
    const AXElement a = open(100, Rect(10, 40, 300, 300), "a");
    begin();
    const WindowID ida = id("a");
    const UUID other = UUID::random();
    // The cases build on each other: the first needs the window open, and the second restores
    // trust before closing it.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::optional<UUID> active; // unstacking makes the deleted group active first
    } const cases[] = {
        {"without trust", [&] { app().trusted = false; }, other},
        {"its windows closed",
         [&] {
             app().trusted = true;
             sim.desktop.userClose(a);
             app().windows = std::vector<ManagedWindow>{};
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        const UUID named = UUID::random();
        app().updatePreferences([&](Preferences& p) {
            p.namedGroups =
                std::vector<SavedGroup>{SavedGroup{named, "Mail", {}}, SavedGroup{other, "Other", {}}};
        });
        // The remembered frame marks the group as stacked, so deletion would normally put a window
        // back first. Here that is impossible, and waiting for it would leave the group in place.
        app().groups =
            std::vector<WindowGroup>{WindowGroup{named, "Mail", {ida}, {{ida, Rect(1, 2, 300, 300)}}, 0},
                                     WindowGroup{other, "Other", {}, {}, 0}};
        app().activeGroup = other;
        // Runs after the groups are set up and right before the deletion, with no turn of the loop
        // between, so the window list is emptied by hand.
        c.arrange();
        app().deleteGroup(named);
        EXPECT_EQ(app().groups->size(), 1u) << c.name;
        EXPECT_EQ(app().preferences().namedGroups->size(), 1u) << c.name;
        // Without trust the active group is untouched. With the windows closed, the deleted group
        // was made active on the way and then removed, which leaves none.
        EXPECT_EQ(app().activeGroup.get(), c.active) << c.name;
        EXPECT_EQ(positionWrites(), 0u) << c.name;
    }
}

TEST_F(GroupCommands, SelectingAndActivating) {
    open(100, Rect(10, 40, 300, 300), "a");
    open(200, Rect(20, 40, 300, 300), "b");
    begin();
    const UUID group = UUID::random();
    const WindowID closed{999, UUID::random()};
    app().groups = std::vector<WindowGroup>{WindowGroup{group, "G", {closed, id("a")}, {}, 0}};
    // An unknown id must not become the active group.
    app().selectGroup(UUID::random());
    EXPECT_FALSE(app().activeGroup.get());
    app().selectGroup(group);
    EXPECT_EQ(app().activeGroup.get(), group);
    // Selecting copies the members as they are, closed ones included; activating is what looks for
    // a live one.
    EXPECT_EQ(app().selection.get(), (std::unordered_set<WindowID>{closed, id("a")}));

    app().activeGroup = std::nullopt;
    app().activateGroup(WindowGroup{group, "G", {closed}, {}, 0});
    EXPECT_FALSE(app().activeGroup.get()) << "no live member";
    // The closed member stands first, so the window of process 100 comes to the front only if
    // closed members are passed over.
    app().activateGroup(app().groups.get()[0]);
    loop.runUntilIdle();
    EXPECT_EQ(app().activeGroup.get(), group);
    EXPECT_EQ(sim.desktop.frontmost(), 100);
}

} // namespace
} // namespace quillmar::testing
