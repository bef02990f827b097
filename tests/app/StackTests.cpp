/*
 * Checks how windows are gathered into stacks and cascades and how they return to where they were.
 * arrange places the selected windows, or those of a given group, makes the result the active
 * group and records each window's first frame; unstack uses those frames and forgets each one that
 * has been restored. Placement finishes on the loop, so the tests run it before reading frames.
 * The fixture adds opening, selecting and reading windows by one-letter titles.
 */
#include "PlacementFixture.hpp"
#include "app/AutomaticPass.hpp"

#include "layouts/TilingEngine.hpp"

namespace quillmar::testing {
namespace {

struct Stacks : PlacementTest {
    // Kept in opening order, which is also back to front: elements[0] is window a, the one
    // furthest back.
    std::vector<AXElement> elements;

    // Windows a, b, c, … of their own applications, each opened in front of the one before.
    void openWindows(std::size_t count) {
        // For i = 2 this opens window c of application 102 at (50, 60). The frames all differ, so
        // a window restored to another's place would be noticed.
        for (std::size_t i = 0; i < count; ++i)
            elements.push_back(open(100 + static_cast<int>(i), Rect(10.0 + 20 * i, 40.0 + 10 * i, 300, 300),
                                    std::string(1, static_cast<char>('a' + i))));
    }

    std::vector<Rect> frames() {
        std::vector<Rect> list;
        for (const AXElement element : elements)
            list.push_back(frame(element));
        return list;
    }

    // Needs an active group that is in the list, as after a successful arrange. The result refers
    // to the application's own list, so take a copy if the group is needed after a later change.
    const WindowGroup& active() {
        const auto& list = app().groups.get();
        const auto found = std::find_if(list.begin(), list.end(), [&](const WindowGroup& group) {
            return group.id == app().activeGroup.get();
        });
        EXPECT_NE(found, list.end());
        return *found;
    }

    void select(std::initializer_list<const char*> titles) {
        std::unordered_set<WindowID> chosen;
        for (const char* title : titles)
            chosen.insert(id(title));
        app().selection = chosen;
    }
};

TEST_F(Stacks, FramesFollowTheRevealAndTheFrontmostTakesTheLast) {
    // The tiling area is the whole usable rectangle (0, 25, 1440, 875).
    const Rect cascadeSize = TilingEngine::cascade(3, usable)[0];
    struct Case {
        const char* name;
        bool cascade;
        StackRevealMode mode;
        std::size_t count;
        // Three windows leave two strips uncovered. Title bars take 2 * 52 from the height, 875 -
        // 104 = 771, and left edges take 2 * 40 from the width, 1440 - 80 = 1360. A single window
        // has nothing behind it to reveal and fills the area.
        std::vector<Rect> expected; // back to front: the first window opened is at the back
    } const cases[] = {
        {"automatic reveals the title bars",
         false,
         StackRevealMode::automatic,
         3,
         {Rect(0, 25, 1440, 771), Rect(0, 77, 1440, 771), Rect(0, 129, 1440, 771)}},
        {"left edges",
         false,
         StackRevealMode::left,
         3,
         {Rect(0, 25, 1360, 875), Rect(40, 25, 1360, 875), Rect(80, 25, 1360, 875)}},
        {"one window takes the whole area", false, StackRevealMode::automatic, 1, {usable}},
        {"cascade",
         true,
         StackRevealMode::automatic,
         3,
         {Rect(Point{0, 25}, cascadeSize.size), Rect(Point{28, 77}, cascadeSize.size),
          Rect(Point{56, 129}, cascadeSize.size)}},
    };
    openWindows(3);
    begin();
    // With a margin the tiling area would shrink and the expected frames below would no longer
    // fit.
    app().updatePreferences([](Preferences& p) { p.margin = 0; });
    for (const Case& c : cases) {
        app().updatePreferences([&](Preferences& p) { p.stackReveal = c.mode; });
        std::unordered_set<WindowID> chosen;
        for (std::size_t i = 0; i < c.count; ++i)
            chosen.insert(id(std::string(1, static_cast<char>('a' + i))));
        app().selection = chosen;
        app().arrange(c.cascade, std::nullopt);
        loop.runUntilIdle();
        const std::vector<Rect> placed = frames();
        // Only the selected windows are compared. In the one-window case b and c are not part of
        // the arrangement, so their frames say nothing about it.
        EXPECT_EQ(std::vector<Rect>(placed.begin(), placed.begin() + static_cast<std::ptrdiff_t>(c.count)),
                  c.expected)
            << c.name;
        EXPECT_EQ(active().name, c.cascade ? "Cascade" : "Stack") << c.name;
        EXPECT_EQ(app().message.get(), c.count == 1
                                           ? std::string("1 window aligned in the stack.")
                                           : std::to_string(c.count) + " windows aligned in the stack.")
            << c.name;
    }
}

TEST_F(Stacks, ANewStackReplacesTheStacksItSharesWindowsWithAndKeepsTheirFirstFrames) {
    openWindows(3);
    begin();
    const std::vector<Rect> before = frames();
    // A named group called "Stack" is the user's own and is never replaced.
    const UUID named = UUID::random();
    app().updatePreferences([&](Preferences& p) {
        p.namedGroups = std::vector<SavedGroup>{SavedGroup{named, "Stack", {}}};
    });
    // This group has the name of an automatic stack and shares window a with both arrangements
    // below, so its entry in namedGroups is what sets it apart.
    app().groups = std::vector<WindowGroup>{WindowGroup{named, "Stack", {id("a")}, {}, 0}};

    select({"a", "c"});
    app().arrange(false, std::nullopt);
    loop.runUntilIdle();
    const UUID first = active().id;
    select({"a", "b"});
    app().arrange(true, std::nullopt);
    loop.runUntilIdle();

    // The named group and the new cascade remain. The stack of a and c is gone because it shared a
    // with the cascade, and c was not carried over.
    ASSERT_EQ(app().groups->size(), 2u);
    EXPECT_EQ(app().groups.get()[0].id, named);
    EXPECT_EQ(app().groups.get()[0].members, std::vector<WindowID>{id("a")}) << "not replaced and made again";
    const WindowGroup cascade = active();
    EXPECT_NE(cascade.id, first);
    EXPECT_EQ(cascade.name, "Cascade");
    EXPECT_EQ(cascade.originalFrames,
              (std::unordered_map<WindowID, Rect>{{id("a"), before[0]}, {id("b"), before[1]}}))
        << "a keeps its frame from before the first stack";
    const Rect stacked = frame(elements[2]);
    EXPECT_NE(stacked, before[2]);

    app().unstack(nullptr);
    loop.runUntilIdle();
    EXPECT_EQ(frames(), (std::vector<Rect>{before[0], before[1], stacked})) << "c is in no group and stays";
    EXPECT_TRUE(active().originalFrames.empty());
}

TEST_F(Stacks, UnstackKeepsWhatDidNotGetBackForTheNextTry) {
    openWindows(2);
    begin();
    const std::vector<Rect> before = frames();
    select({"a", "b"});
    app().arrange(false, std::nullopt);
    loop.runUntilIdle();

    // a refuses its old size once.
    sim.desktop.window(elements[0]).refusedSize = before[0].size;
    // Shared by all four unstack calls: 1 after the first, still 1 after the refused one, 2 after
    // the retry and 3 after the last.
    int completions = 0;
    app().unstack([&] { ++completions; });
    // Stops at the completion instead of at idle, so the suppression can be read while it still
    // stands. Only b has it, because b moved back and a did not.
    loop.runUntil([&] { return completions == 1; }, std::chrono::seconds(10));
    // Until the next automatic pass has seen it.
    EXPECT_TRUE(app().automaticPass().suppressedDisplayChanges().contains(id("b")));
    EXPECT_FALSE(app().automaticPass().suppressedDisplayChanges().contains(id("a")));
    loop.runUntilIdle();
    EXPECT_EQ(frame(elements[1]), before[1]);
    // b is home, so its entry is dropped; a keeps its first frame, which the retry below needs.
    EXPECT_EQ(active().originalFrames, (std::unordered_map<WindowID, Rect>{{id("a"), before[0]}}));

    app().busy = true;
    app().unstack([&] { ++completions; });
    loop.runUntilIdle();
    EXPECT_EQ(completions, 1) << "refused while a placement runs";
    app().busy = false;

    sim.desktop.window(elements[0]).refusedSize = std::nullopt;
    app().unstack([&] { ++completions; });
    loop.runUntilIdle();
    EXPECT_EQ(frame(elements[0]), before[0]);
    EXPECT_TRUE(active().originalFrames.empty());

    const std::size_t writes = positionWrites();
    app().unstack([&] { ++completions; });
    EXPECT_EQ(completions, 3) << "nothing to move: the completion runs at once";
    loop.runUntilIdle();
    EXPECT_EQ(positionWrites(), writes);
    EXPECT_EQ(app().groups->size(), 1u) << "unstacking keeps the group";
}

TEST_F(Stacks, ArrangingAGroupWithoutUsableWindowsChangesNothing) {
    openWindows(2);
    // The order leaves a group without a usable window: b is minimized from the beginning, a is
    // still open at begin and closed afterwards, and refresh comes only once the group holds both
    // ids.
    sim.desktop.window(elements[1]).minimized = true;
    begin();
    sim.desktop.userClose(elements[0]);
    const UUID saved = UUID::random();
    app().groups = std::vector<WindowGroup>{WindowGroup{saved, "Work", {id("a"), id("b")}, {}, 0}};
    refresh();
    // Passing an id arranges that saved group, where the other tests pass std::nullopt and rely on
    // the selection.
    app().arrange(false, saved);
    loop.runUntilIdle();
    EXPECT_FALSE(app().activeGroup.get());
    EXPECT_EQ(app().groups->size(), 1u);
    EXPECT_EQ(app().message.get(), "");
}

} // namespace
} // namespace quillmar::testing
