/*
 * Pins down the order and the clock times at which a simulated loop runs its events. Callbacks
 * from a Recorder append their name and the loop's time to a list, which the tests compare whole,
 * so a wrong order, a wrong instant and an extra run all show up. The ways of driving the loop
 * differ in how they treat time: some step from event to event, advance jumps in one go, and
 * runOnce and runReady leave the clock alone.
 */
#include "runtime/RepeatingTimer.hpp"
#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quillmar {
namespace {

using namespace std::chrono_literals;

struct Recorder {
    VirtualLoop* loop;
    std::vector<std::string> lines;

    Callback note(std::string name) {
        // The callback keeps a pointer to this recorder, which must stay in place until the loop
        // has run it. The time is read when the callback runs, not when it is posted.
        return [this, name] { lines.push_back(name + "@" + std::to_string(elapsedMs())); };
    }
    long elapsedMs() const {
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(loop->now().time_since_epoch()).count());
    }
};

TEST(VirtualLoop, EventsDueAtTheSameInstantRunInPostingOrder) {
    VirtualLoop loop;
    Recorder rec{&loop, {}};
    loop.postAfter(10ms, rec.note("a"));
    loop.post(rec.note("now1"));
    loop.postAfter(10ms, rec.note("b"));
    loop.post(rec.note("now2"));
    loop.postAfter(10ms, [&] {
        rec.lines.push_back("c@10");
        loop.post(rec.note("posted by c")); // behind d, which was already due
    });
    loop.postAfter(10ms, rec.note("d"));
    loop.runUntilIdle();
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"now1@0", "now2@0", "a@10", "b@10", "c@10", "d@10",
                                                   "posted by c@10"}));
}

TEST(VirtualLoop, RunUntilIdleIgnoresRepeatingTimersButFiresThoseDueOnTheWay) {
    VirtualLoop loop;
    Recorder rec{&loop, {}};
    RepeatingTimer timer(loop, 3s, rec.note("tick"));
    loop.postAfter(7s, rec.note("last"));
    loop.runUntilIdle();
    // The ticks at 3 s and 6 s lie on the way to the event at 7 s; the one at 9 s does not keep
    // the loop busy.
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"tick@3000", "tick@6000", "last@7000"}));
    EXPECT_EQ(loop.now(), TimePoint(7s));
    loop.runUntilIdle(); // only the timer is left: returns at once
    EXPECT_EQ(loop.now(), TimePoint(7s));
}

TEST(VirtualLoop, RunUntilIdleWithALimitStopsAChainOfDelays) {
    VirtualLoop loop;
    int hops = 0;
    // The lambda refers to hop itself in order to post it again, so hop must live as long as the
    // loop is being run.
    std::function<void()> hop = [&] {
        ++hops;
        loop.postAfter(100ms, hop);
    };
    loop.post(hop);
    loop.runUntilIdle(1s);
    EXPECT_EQ(hops, 11); // at 0, 100, …, 1000 ms
    // The event left over is the twelfth hop, due at 1100 ms.
    EXPECT_EQ(loop.pendingEvents(), 1u);
}

TEST(VirtualLoop, RunUntilStopsWhenDoneOrBeforeTheFirstEventPastItsLimit) {
    VirtualLoop loop;
    Recorder rec{&loop, {}};
    loop.postAfter(100ms, rec.note("a"));
    loop.postAfter(200ms, rec.note("b"));
    loop.postAfter(2s, rec.note("late"));
    EXPECT_TRUE(loop.runUntil([&] { return !rec.lines.empty(); }, 1s));
    EXPECT_EQ(rec.lines, std::vector<std::string>{"a@100"});
    // This run goes on from 100 ms, where the first one stopped. It passes b at 200 ms, but the
    // event at 2 s is out of reach.
    EXPECT_FALSE(loop.runUntil([] { return false; }, 1s));
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"a@100", "b@200"}));
    EXPECT_EQ(loop.pendingEvents(), 1u);
}

TEST(VirtualLoop, RunForFiresEachTimerAtItsInstantAndEndsExactlyLater) {
    VirtualLoop loop;
    Recorder rec{&loop, {}};
    RepeatingTimer timer(loop, 250ms, rec.note("tick"));
    loop.postAfter(600ms, rec.note("once"));
    loop.runFor(1100ms);
    EXPECT_EQ(rec.lines,
              (std::vector<std::string>{"tick@250", "tick@500", "once@600", "tick@750", "tick@1000"}));
    // The last event ran at 1000 ms; the clock still moves on to the full 1100 ms.
    EXPECT_EQ(loop.now(), TimePoint(1100ms));
}

TEST(VirtualLoop, AdvanceRunsOverdueEventsLateInDueOrderAndCollapsesMissedTicks) {
    VirtualLoop loop;
    Recorder rec{&loop, {}};
    RepeatingTimer timer(loop, 3s, rec.note("tick"));
    loop.postAfter(2s, rec.note("b"));
    loop.postAfter(1s, rec.note("a"));
    // The clock jumps before anything runs, so every line shows 10000. The event due at 1 s goes
    // before the one due at 2 s although it was posted later, and the ticks missed at 3, 6 and 9 s
    // become one.
    loop.advance(10s);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"a@10000", "b@10000", "tick@10000"}));
    rec.lines.clear();
    loop.runFor(3s);
    // The next tick is counted from the late one, 10 s + 3 s, and not from the old grid, which
    // would give 12 s.
    EXPECT_EQ(rec.lines, std::vector<std::string>{"tick@13000"});
}

TEST(VirtualLoop, RunOnceAndRunReadyNeverMoveTheClock) {
    VirtualLoop loop;
    Recorder rec{&loop, {}};
    loop.post(rec.note("a"));
    loop.post(rec.note("b"));
    loop.postAfter(1ms, rec.note("later"));
    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(rec.lines, std::vector<std::string>{"a@0"});
    loop.runReady();
    // The event due at 1 ms is still queued, but it is not ready while the clock stands at zero.
    EXPECT_FALSE(loop.runOnce());
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"a@0", "b@0"}));
    EXPECT_EQ(loop.now(), TimePoint{});
}

} // namespace
} // namespace quillmar
