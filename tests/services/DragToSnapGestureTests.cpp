/*
 * Checks the first half of a drag: how a press picks candidate windows and how sampling finds the
 * one the user is moving. A press on a title strip stores the candidates with their window list
 * entries; a drag beyond the sensitivity starts a task that compares each candidate's movement
 * with the pointer's, first in the window list, then through accessibility. The recorded position
 * reads and list queries show which route was taken and how often, and the virtual clock separates
 * the two passes.
 */
#include "services/DragToSnapFixture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quillmar::testing {
namespace {

TEST_F(DragToSnapTest, WatchesTheLeftButtonThroughOneMonitorWhileStarted) {
    // The fixture's constructor has already started the feature, so this second start must not add
    // another monitor.
    drag.start();
    EXPECT_EQ(events.monitorCount(), 1u);
    for (const EventType type :
         {EventType::leftMouseDown, EventType::leftMouseUp, EventType::leftMouseDragged})
        EXPECT_EQ(events.watching(type), 1u);

    down({10, 10});
    EXPECT_TRUE(drag.pressed());
    // Stopping forgets the press although no release was seen.
    drag.stop();
    EXPECT_FALSE(drag.pressed());
    EXPECT_EQ(events.monitorCount(), 0u);

    // A refused monitor is asked for again at the next start.
    events.refuse = true;
    drag.start();
    EXPECT_EQ(events.monitorCount(), 0u);
    events.refuse = false;
    drag.start();
    EXPECT_EQ(events.monitorCount(), 1u);

    {
        // A second instance has a monitor of its own, which its destructor removes at the end of
        // this block.
        DragToSnap other{coordinator,
                         DragPorts{loop, events, sim.pointer, sim.screens, sim.windowList, overlay}};
        other.start();
        EXPECT_EQ(events.monitorCount(), 2u);
    }
    EXPECT_EQ(events.monitorCount(), 1u);
}

TEST_F(DragToSnapTest, EveryPressSetsPressedButOnlyATitleStripStartsAGesture) {
    open({Rect(200, 100, 800, 600)});
    struct Case {
        const char* what;
        bool dragEnabled;
        bool busy;
        Point p;
        bool gesture;
    };
    // The window's top is at y = 100, so y = 120 is on its title strip and y = 400 well inside its
    // body.
    const Case cases[] = {
        {"on the title strip", true, false, {600, 120}, true},
        {"on the window's body", true, false, {600, 400}, false},
        {"with drag-to-snap off", false, false, {600, 120}, false},
        {"while a placement runs", true, true, {600, 120}, false},
    };
    for (const Case& c : cases) {
        coordinator.seed([&] {
            Preferences preferences;
            preferences.dragEnabled = c.dragEnabled;
            return preferences;
        }());
        coordinator.busy = c.busy;
        down(c.p);
        EXPECT_TRUE(drag.pressed()) << c.what;
        EXPECT_EQ(drag.gesture().has_value(), c.gesture) << c.what;
        up(c.p);
        EXPECT_FALSE(drag.pressed()) << c.what;
        EXPECT_FALSE(drag.gesture()) << c.what;
    }
}

TEST_F(DragToSnapTest, CandidatesKeepTheirOneWindowListEntryAndAPressWithoutLocationUsesThePointer) {
    const auto windows = open({Rect(200, 100, 800, 600), Rect(300, 90, 800, 600)});
    // A second entry of the second window's process within 3 points makes its match ambiguous.
    sim.windowList.inject(
        WindowListEntry{1.0, 9999, windows[1].id.pid, Rect(302, 92, 800, 600), 0, std::nullopt, true});
    coordinator.focused = windows[1];
    // The platform's pointer counts y from the bottom: 900 - 120 = 780 there is 120 in global
    // coordinates, the start expected below.
    sim.pointer.position = Point{600, 900 - 120};
    send(EventType::leftMouseDown, std::nullopt);

    ASSERT_TRUE(drag.gesture());
    const auto& gesture = *drag.gesture();
    EXPECT_EQ(gesture.start, (Point{600, 120}));
    ASSERT_EQ(gesture.candidates.size(), 2u);
    // The focused window comes first although it was published second; its two matching list
    // entries leave it without a visible one.
    EXPECT_EQ(gesture.candidates[0].window.id, windows[1].id);
    EXPECT_FALSE(gesture.candidates[0].visible);
    ASSERT_TRUE(gesture.candidates[1].visible);
    EXPECT_EQ(gesture.candidates[1].visible->id, SimWindowList::windowNumber(elements.at(windows[0].id.pid)));
    // One query of the window list serves all the candidates of a press.
    EXPECT_EQ(sim.windowList.queries(), 1u);
}

TEST_F(DragToSnapTest, SamplesAtMostFiveCandidatesFocusedFirstInTwoPasses35msApart) {
    // Seven windows with the same frame all lie under the press, two more than are sampled.
    const auto windows = open(std::vector<Rect>(7, Rect(0, 100, 800, 600)));
    coordinator.focused = windows[5];
    down({400, 120});
    const std::size_t listReads = sim.windowList.queries();

    dragTo({420, 120});
    // The focused window leads and the others follow in published order; windows 4 and 6 fall
    // outside the limit of five.
    const std::vector<std::int32_t> pass{windows[5].id.pid, windows[0].id.pid, windows[1].id.pid,
                                         windows[2].id.pid, windows[3].id.pid};
    EXPECT_EQ(positionReads(), pass);
    EXPECT_EQ(sim.windowList.queries(), listReads + 1);
    // Further dragged events while the task runs start no other.
    dragTo({430, 120});
    // The second pass is due 35 ms after the first: nothing new at 34 ms, five more reads one
    // millisecond later.
    loop.runFor(34ms);
    EXPECT_EQ(positionReads().size(), 5u);
    loop.runFor(1ms);
    EXPECT_EQ(positionReads().size(), 10u);
    EXPECT_EQ(sim.windowList.queries(), listReads + 2);
    // No third pass follows, as no window moved with the pointer.
    loop.runUntilIdle();
    EXPECT_EQ(positionReads().size(), 10u);
    EXPECT_FALSE(drag.gesture()->window);

    // The task gave up, so the next dragged event tries again.
    dragTo({440, 120});
    EXPECT_EQ(positionReads().size(), 15u);
}

TEST_F(DragToSnapTest, IdentifiesOnlyAWindowMovingWithThePointer) {
    struct Case {
        const char* what;
        Point windowMove;
        Size resize;
        bool ambiguousListEntry;
        bool identified;
        bool readThroughAccessibility;
    };
    const Case cases[] = {
        {"seen in the window list", {100, 50}, {}, false, true, false},
        {"seen through accessibility", {100, 50}, {}, true, true, true},
        {"resized by its border", {100, 50}, {10, 0}, false, false, true},
        {"moving the other way", {-100, -50}, {}, false, false, true},
        {"standing still", {0, 0}, {}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Process ids are 100 plus the size of this map, so clearing it gives each case's window
        // id 100 again.
        elements.clear();
        const auto windows = open({Rect(200, 100, 800, 600)});
        if (c.ambiguousListEntry)
            sim.windowList.inject(WindowListEntry{1.0, 9999, windows[0].id.pid, Rect(201, 101, 800, 600), 0,
                                                  std::nullopt, true});
        down({600, 120});
        move(windows[0], c.windowMove);
        // The width in the table only marks the case; the new size written out here is the opened
        // 800 plus those 10.
        if (c.resize.width != 0)
            sim.desktop.userResize(elements.at(windows[0].id.pid), Size{810, 600});
        // The pointer travels (700 - 600, 170 - 120) = (100, 50), which the window's own movement
        // has to match.
        dragTo({700, 170});
        loop.runUntilIdle();
        EXPECT_EQ(drag.gesture()->window.has_value(), c.identified);
        // An unambiguous list entry that moved along settles the matter without any accessibility
        // read.
        EXPECT_EQ(!positionReads().empty(), c.readThroughAccessibility);
        up({700, 170});
        sim.desktop.clearCalls();
    }
}

TEST_F(DragToSnapTest, BelowTheSensitivityNothingIsSampled) {
    open({Rect(200, 100, 800, 600)});
    down({600, 120});
    // Five points across and three down, about 5.8 in all, stay below the sensitivity, yet the
    // gesture still follows the pointer.
    dragTo({605, 123});
    loop.runUntilIdle();
    EXPECT_TRUE(positionReads().empty());
    EXPECT_EQ(drag.gesture()->pointer, (Point{605, 123}));
}

TEST_F(DragToSnapTest, AReleaseWhileSamplingWaitsForAccessibilityCancelsItWithoutClearingTheNewerOne) {
    // Two candidates under the first press; the second one moves with the pointer. A third window lies
    // under the second press and never moves.
    const auto windows = open({Rect(100, 100, 400, 300), Rect(110, 100, 400, 300), Rect(700, 100, 400, 300)});
    const Point first{300, 120};
    const Point second{900, 120};
    // Every list entry is ambiguous, so that identification goes through accessibility alone.
    for (const ManagedWindow& window : windows)
        sim.windowList.inject(WindowListEntry{1.0, 9000 + window.id.pid, window.id.pid,
                                              window.frame.offsetBy(1, 1), 0, std::nullopt, true});
    down(first);
    move(windows[1], {40, 0});
    // While the first sampling task reads the first candidate, the user releases, presses on the third
    // window and drags the same way: those events arrive while the task waits for its second read.
    bool injected = false;
    sim.desktop.setCallHook([&](const SimCall& call) {
        if (injected || call.name != "AXPosition")
            return;
        // Set before injecting, so that later position reads do not send the three events again.
        injected = true;
        events.inject(MonitoredEvent{EventType::leftMouseUp, Point{340, 120}, 0});
        events.inject(MonitoredEvent{EventType::leftMouseDown, second, 0});
        // Also 40 points to the right, the distance the second window moved: a cancelled task that
        // went on would take that window for the newer press.
        events.inject(MonitoredEvent{EventType::leftMouseDragged, Point{940, 120}, 0});
    });
    dragTo({340, 120});
    loop.runFor(10ms);
    // The hook refers to locals of this test, so it is removed once it has done its work.
    sim.desktop.setCallHook(nullptr);
    // The newer task is in its wait between passes; a dragged event now must not start another.
    dragTo({950, 120});
    loop.runUntilIdle();

    ASSERT_TRUE(drag.gesture());
    // The first press had two candidates, so a single one shows that the newer gesture is still in
    // place.
    EXPECT_EQ(drag.gesture()->candidates.size(), 1u);
    EXPECT_FALSE(drag.gesture()->window) << "the cancelled task identified a window for the newer press";
    const auto reads = positionReads();
    // Two reads are the two passes of a single task; a second task would have added more.
    EXPECT_EQ(std::count(reads.begin(), reads.end(), windows[2].id.pid), 2);
}

} // namespace
} // namespace quillmar::testing
