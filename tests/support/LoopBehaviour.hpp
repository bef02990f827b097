/*
 * Runs one set of typed tests against whichever loop the driver type supplies, to pin down turn
 * order, cancellation and ownership. The coroutines at the top take raw pointers to locals of the
 * test that spawns them and report through those, so the locals must stay alive for as long as the
 * task can be resumed. A test spawns or posts work, turns the loop with runUntil or runFor, then
 * compares what was recorded. The names must also stand in the registration list at the end,
 * because gtest rejects a typed test that is defined but not listed there.
 */
#pragma once

// Behaviour every loop must show, written once and run against the virtual loop and the Qt loop.
//
// A driver type offers: `Loop& loop()`, `bool runUntil(const std::function<bool()>&, Duration limit)` and
// `void runFor(Duration)`. Delays are short so the Qt loop runs them in real time; the virtual loop runs
// them instantly. Include this header in exactly one file per test binary and instantiate the suite:
//
//     INSTANTIATE_TYPED_TEST_SUITE_P(Virtual, LoopBehaviour, VirtualDriver);

#include "runtime/Loop.hpp"
#include "runtime/OneShot.hpp"
#include "runtime/RepeatingTimer.hpp"
#include "runtime/ScopedTask.hpp"
#include "runtime/Sleep.hpp"
#include "runtime/Stream.hpp"
#include "runtime/Task.hpp"
#include "runtime/WeakGuard.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillmar::behaviour {

using namespace std::chrono_literals;

// Long enough that only cancellation ends it within a test.
inline constexpr Duration aLongTime = 60s;
// The limit for one wait. It is far below aLongTime, so a 60 s sleep that cancellation failed to
// cut short makes the wait fail instead of ending by itself.
inline constexpr Duration patience = 2s;

// Lines in the order the code ran. Tests compare the whole vector, so a wrong order fails just as
// a missing line does. It has no lock, as lines are added only by code running on the loop.
struct Trace {
    std::vector<std::string> lines;
    void add(std::string line) { lines.push_back(std::move(line)); }
};

// Holds the handle of the very task that writes to it, so the body can drop its own handle while
// it is running.
struct SelfClearing {
    TaskHandle task;
    bool sawOwnHandle = false;
    int runs = 0;
};

// Finishes without suspending, the way a refresh with nothing to do clears its own handle.
inline Task<void> clearOwnHandle(SelfClearing* owner) {
    // Read before the handle is cleared. It is true only if spawn() returned and its result was
    // stored before the body began; a body run inside spawn() would find an empty handle.
    owner->sawOwnHandle = static_cast<bool>(owner->task);
    // The coroutine is still executing here, so its frame has to survive the loss of this handle
    // for the next line to be reached.
    owner->task = {};
    ++owner->runs;
    co_return;
}

// Records how the sleep ended and, separately, whether the task is cancelled. A full sleep gives
// "first slept"; one ended by cancellation gives "first cut short, cancelled".
inline Task<void> sleepAndNote(Duration delay, Trace* trace, std::string name) {
    const bool slept = co_await sleep(delay);
    trace->add(name + (slept ? " slept" : " cut short") + (isCancelled() ? ", cancelled" : ""));
}

// Awaits the child instead of spawning it, so both belong to one task and cancelling that task has
// to reach the inner sleep. The child's line comes first, since the parent goes on only after the
// child returns.
inline Task<void> sleepInChild(Trace* trace) {
    co_await sleepAndNote(aLongTime, trace, "child");
    trace->add(isCancelled() ? "parent sees cancelled" : "parent sees running");
}

inline Task<void> consume(Stream<int>* stream, std::vector<int>* received, bool* ended) {
    // The optional is tested, not the number in it, so an element of 0 does not end the loop. Only
    // an empty result from next() does.
    while (const auto value = co_await stream->next()) {
        received->push_back(*value);
    }
    *ended = true;
}

// An empty result is both the starting value and the outcome of a timeout, so the separate flag is
// what tells a test that the wait is over.
inline Task<void> awaitOneShot(OneShot<std::string>* shot, std::optional<Duration> timeout,
                               std::optional<std::string>* result, bool* finished) {
    *result = co_await shot->wait(timeout);
    *finished = true;
}

// The callback is queued before the coroutine gives up its turn, so it stands ahead of the
// coroutine's own continuation and "posted" lands between the other two lines.
inline Task<void> hopAroundPost(Loop* loop, Trace* trace) {
    trace->add("before");
    loop->post([trace] { trace->add("posted"); });
    co_await yield();
    trace->add("after");
}

struct Owner {
    // Its weak guards turn false once the Owner is destroyed, which lets a coroutine detect that
    // its raw pointer has gone stale.
    LifetimeGuard guard;
    int ticks = 0;
};

// The guard is taken by value, so it lives in the coroutine's frame and can be asked after the
// owner is gone. The raw pointer may be used only after that check.
inline Task<void> tickLater(WeakGuard alive, Owner* self, Trace* trace) {
    co_await sleep(20ms);
    if (!alive) {
        trace->add("owner gone");
        co_return;
    }
    ++self->ticks;
}

// Names from this base depend on the driver type, so the test bodies have to reach them through
// this->.
template <class Driver>
class LoopBehaviour : public testing::Test {
protected:
    // gtest makes a new fixture for each test, so each starts with a fresh loop. The driver
    // outlives the locals of the test body.
    Driver driver;
    Loop& loop() { return driver.loop(); }
    bool runUntil(const std::function<bool()>& done) { return driver.runUntil(done, patience); }
};

TYPED_TEST_SUITE_P(LoopBehaviour);

TYPED_TEST_P(LoopBehaviour, SpawnedBodyRunsOnALaterTurnAfterItsHandleIsStored) {
    SelfClearing owner;
    owner.task = spawn(this->loop(), clearOwnHandle(&owner));
    // No turn has run yet, so the body must not have started.
    EXPECT_EQ(owner.runs, 0);
    ASSERT_TRUE(this->runUntil([&] { return owner.runs == 1; }));
    EXPECT_TRUE(owner.sawOwnHandle);
    // Still empty, so storing spawn()'s result did not come after the body's own clearing and undo
    // it.
    EXPECT_FALSE(owner.task);
}

TYPED_TEST_P(LoopBehaviour, DroppingOrReplacingAHandleNeitherCancelsNorDestroys) {
    Trace trace;
    TaskHandle kept = spawn(this->loop(), sleepAndNote(20ms, &trace, "first"));
    // A copy that goes on watching the first task after `kept` is given the second one.
    const TaskHandle first = kept;
    kept = spawn(this->loop(), sleepAndNote(30ms, &trace, "second"));
    (void)spawn(this->loop(), sleepAndNote(10ms, &trace, "unkept"));
    ASSERT_TRUE(this->runUntil([&] { return trace.lines.size() == 3; }));
    // Lines come in order of delay, 10, 20 and 30 ms, not in order of spawning, and the tasks
    // without a stored handle finish too.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"unkept slept", "first slept", "second slept"}));
    EXPECT_TRUE(first.isDone());
    EXPECT_FALSE(first.isCancelled());
    // A finished task leaves the count even though `first` still holds a handle to it.
    EXPECT_EQ(this->loop().liveTasks(), 0u);
}

TYPED_TEST_P(LoopBehaviour, AScopedTaskCancelsItsTaskWhenDestroyedOrReplaced) {
    Trace trace;
    {
        // The loop is not turned before this scope ends, so the task is cancelled before it
        // starts. Its body still runs later and adds its line.
        const ScopedTask dropped = spawn(this->loop(), sleepAndNote(aLongTime, &trace, "dropped"));
        EXPECT_TRUE(dropped.isRunning());
    }
    ScopedTask kept = spawn(this->loop(), sleepAndNote(aLongTime, &trace, "replaced"));
    // Assigning over a ScopedTask cancels the task it held, unlike assigning over a plain
    // TaskHandle.
    kept = spawn(this->loop(), sleepAndNote(20ms, &trace, "kept"));
    ScopedTask moved = std::move(kept); // a move hands the task on without cancelling it
    EXPECT_FALSE(kept);
    ASSERT_TRUE(this->runUntil([&] { return trace.lines.size() == 3; }));
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"dropped cut short, cancelled",
                                                     "replaced cut short, cancelled", "kept slept"}));
    // Holding a task and running one are separate: the object stays non-empty after its task has
    // finished.
    EXPECT_TRUE(moved);
    EXPECT_FALSE(moved.isRunning());
    EXPECT_FALSE(moved.handle().isCancelled());

    moved = spawn(this->loop(), sleepAndNote(aLongTime, &trace, "cancelled"));
    // Copied first, because cancel() empties the ScopedTask and its handle could no longer be read
    // from it.
    const TaskHandle cancelled = moved.handle();
    moved.cancel();
    EXPECT_FALSE(moved);
    ASSERT_TRUE(this->runUntil([&] { return cancelled.isDone(); }));
    EXPECT_EQ(trace.lines.back(), "cancelled cut short, cancelled");
}

TYPED_TEST_P(LoopBehaviour, CancelWakesASleepOnALaterTurnAndTheCodeAfterItRuns) {
    Trace trace;
    TaskHandle task = spawn(this->loop(), sleepAndNote(aLongTime, &trace, "task"));
    // Gives the task time to reach its sleep, so the cancel below meets a suspended coroutine and
    // not one that has yet to start.
    this->driver.runFor(10ms);
    const TimePoint cancelledAt = this->loop().now();
    task.cancel();
    EXPECT_TRUE(trace.lines.empty()) << "resumed inside cancel()";
    // The cancelled mark is set at once, while the task counts as done only after a later turn has
    // run it to its end.
    EXPECT_TRUE(task.isCancelled());
    EXPECT_FALSE(task.isDone());
    ASSERT_TRUE(this->runUntil([&] { return task.isDone(); }));
    EXPECT_EQ(trace.lines, std::vector<std::string>{"task cut short, cancelled"});
    EXPECT_LT(this->loop().now() - cancelledAt, patience);
}

TYPED_TEST_P(LoopBehaviour, ATaskCancelledBeforeItsFirstTurnStillRunsAndItsSleepsEndAtOnce) {
    Trace trace;
    TaskHandle task = spawn(this->loop(), sleepAndNote(aLongTime, &trace, "task"));
    // No turn has passed, so the mark is set before the body starts. The body must still run, and
    // its 60 s sleep must return without waiting.
    task.cancel();
    EXPECT_TRUE(trace.lines.empty());
    ASSERT_TRUE(this->runUntil([&] { return task.isDone(); }));
    EXPECT_EQ(trace.lines, std::vector<std::string>{"task cut short, cancelled"});
}

TYPED_TEST_P(LoopBehaviour, CancellationReachesTheSleepOfAnAwaitedChild) {
    Trace trace;
    TaskHandle task = spawn(this->loop(), sleepInChild(&trace));
    // Lets the parent start and the child enter its sleep, so the cancel has to travel down to the
    // awaited coroutine.
    this->driver.runFor(10ms);
    task.cancel();
    ASSERT_TRUE(this->runUntil([&] { return task.isDone(); }));
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"child cut short, cancelled", "parent sees cancelled"}));
}

TYPED_TEST_P(LoopBehaviour, StreamKeepsTheNewestElementsAndEndsWhenItsConsumerIsCancelled) {
    Stream<int> stream(256);
    std::vector<int> received;
    bool ended = false;
    // The consumer does not start until the loop is turned, so the 300 pushes below pile up in the
    // stream with nobody taking them out.
    TaskHandle consumer = spawn(this->loop(), consume(&stream, &received, &ended));
    for (int i = 0; i < 300; ++i) {
        stream.push(i);
    }
    ASSERT_TRUE(this->runUntil([&] { return received.size() == 256; }));
    std::vector<int> newest(256);
    for (int i = 0; i < 256; ++i) {
        // With 300 pushes and room for 256, the oldest 44 (0 to 43) are dropped. What is left runs
        // from newest[0] = 44 to newest[255] = 299.
        newest[i] = 44 + i;
    }
    EXPECT_EQ(received, newest);

    // A push wakes the waiting consumer.
    stream.push(300);
    ASSERT_TRUE(this->runUntil([&] { return received.size() == 257; }));
    EXPECT_EQ(received.back(), 300);

    // The stream is empty and the consumer is waiting in next(). Cancellation makes that call
    // return empty, which leaves the loop in the normal way and sets `ended`.
    consumer.cancel();
    ASSERT_TRUE(this->runUntil([&] { return consumer.isDone(); }));
    EXPECT_TRUE(ended);
}

TYPED_TEST_P(LoopBehaviour, DelayedCallsRunInDueOrderAndCancelledOnesNever) {
    Trace trace;
    // Posted first but due last, so posting order alone would give a wrong result. The two 10 ms
    // calls are due together and keep the order in which they were posted.
    this->loop().postAfter(30ms, [&] { trace.add("30"); });
    this->loop().postAfter(10ms, [&] { trace.add("10a"); });
    const TimerId dropped = this->loop().postAfter(20ms, [&] { trace.add("cancelled"); });
    this->loop().postAfter(10ms, [&] { trace.add("10b"); });
    this->loop().cancelTimer(dropped);
    this->loop().cancelTimer(dropped); // harmless twice
    ASSERT_TRUE(this->runUntil([&] { return trace.lines.size() == 3; }));
    // Runs on after the last expected line, so that a cancelled call firing late or a call firing
    // twice would show up.
    this->driver.runFor(30ms);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"10a", "10b", "30"}));
}

TYPED_TEST_P(LoopBehaviour, PostedWorkAndZeroDelayCallsRunTogetherInPostingOrder) {
    Trace trace;
    Loop& loop = this->loop();
    // What this callback posts joins behind the work already queued. The queue is a, b, c, d when
    // it starts, so its own two calls come fifth and sixth, the zero-delay one first because it
    // was posted first.
    loop.post([&] {
        trace.add("a");
        loop.postAfter(0ms, [&] { trace.add("zero by a"); });
        loop.post([&] { trace.add("posted by a"); });
    });
    loop.postAfter(0ms, [&] { trace.add("b"); });
    // A call without delay still gets a timer id and can be taken back until it runs.
    const TimerId dropped = loop.postAfter(0ms, [&] { trace.add("cancelled"); });
    loop.post([&] { trace.add("c"); });
    loop.postAfter(-5ms, [&] { trace.add("d"); }); // a negative delay is no delay
    loop.cancelTimer(dropped);
    ASSERT_TRUE(this->runUntil([&] { return trace.lines.size() == 6; }));
    this->driver.runFor(10ms);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"a", "b", "c", "d", "zero by a", "posted by a"}));
}

TYPED_TEST_P(LoopBehaviour, WorkHandedInFromAnotherThreadRunsOnTheLoopsThreadInOrder) {
    Trace trace;
    std::vector<std::thread::id> ranOn;
    Loop& loop = this->loop();
    std::thread other([&] {
        for (const char* name : {"first", "second", "third"})
            loop.postFromAnyThread([&trace, &ranOn, name] {
                trace.add(name);
                ranOn.push_back(std::this_thread::get_id());
            });
    });
    // Joined before the loop is turned, so all three calls are already handed in and the thread no
    // longer uses its captured references when the first one runs.
    other.join();
    ASSERT_TRUE(this->runUntil([&] { return trace.lines.size() == 3; }));
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"first", "second", "third"}));
    // The test's own thread turns the loop, so its id is expected for each of the three calls.
    EXPECT_EQ(ranOn, std::vector<std::thread::id>(3, std::this_thread::get_id()));
}

TYPED_TEST_P(LoopBehaviour, RepeatingTimerFiresOnTimeUntilInvalidatedFromItsOwnCallback) {
    // Taken before the timer is made, so the measured times can't come out shorter than the
    // timer's real delays.
    const TimePoint start = this->loop().now();
    std::vector<Duration> firings;
    RepeatingTimer timer;
    // Assigned to a variable that already exists, so the reference in the callback names the
    // object that ends up holding the running timer.
    timer = RepeatingTimer(this->loop(), 20ms, [&] {
        firings.push_back(this->loop().now() - start);
        if (firings.size() == 3) {
            // Runs while the timer's callback is executing, so invalidating must not pull the
            // callback away from under itself.
            timer.invalidate();
        }
    });
    ASSERT_TRUE(this->runUntil([&] { return firings.size() == 3; }));
    EXPECT_FALSE(timer.isValid());
    // Three more periods, enough for a timer that did not stop to add firings.
    this->driver.runFor(60ms);
    ASSERT_EQ(firings.size(), 3u);
    for (std::size_t i = 0; i < firings.size(); ++i) {
        // Only the lower bounds of 20, 40 and 60 ms are checked, since a loop in real time may
        // fire late but must not fire early.
        EXPECT_GE(firings[i], 20ms * static_cast<int>(i + 1)) << "firing " << i;
    }
}

TYPED_TEST_P(LoopBehaviour, DestroyedRepeatingTimerStops) {
    int firings = 0;
    {
        RepeatingTimer timer(this->loop(), 10ms, [&] { ++firings; });
        ASSERT_TRUE(this->runUntil([&] { return firings == 1; }));
    }
    // Four periods after the timer's scope has ended, in which the count must stay at 1.
    this->driver.runFor(40ms);
    EXPECT_EQ(firings, 1);
}

TYPED_TEST_P(LoopBehaviour, OneShotEndsWithTheValueOnTimeoutOrOnCancellation) {
    struct Case {
        const char* name;
        Duration resolveAfter; // zero: nobody resolves
        // Empty means the wait has no limit of its own.
        std::optional<Duration> timeout;
        bool cancel;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"resolved", 10ms, std::nullopt, false, "launched"},
        {"resolved before the timeout", 10ms, 200ms, false, "launched"},
        {"timed out", 0ms, 20ms, false, std::nullopt},
        {"resolved too late", 100ms, 20ms, false, std::nullopt},
        {"cancelled", 0ms, std::nullopt, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneShot<std::string> shot;
        std::optional<std::string> result;
        bool finished = false;
        TaskHandle task = spawn(this->loop(), awaitOneShot(&shot, c.timeout, &result, &finished));
        if (c.resolveAfter > 0ms) {
            // The callback owns a copy of the resolver and does not refer to the loop-local `shot`
            // directly.
            this->loop().postAfter(c.resolveAfter, [resolve = shot.resolver()] {
                resolve("launched");
                resolve("again"); // only the first delivery counts
            });
        }
        // Long enough for the task to begin waiting, yet short of the earliest delivery at 10 ms
        // and the earliest timeout at 20 ms, so a cancel meets a pending wait.
        this->driver.runFor(5ms);
        if (c.cancel) {
            task.cancel();
        }
        ASSERT_TRUE(this->runUntil([&] { return finished; }));
        EXPECT_EQ(result, c.expected);
        this->driver.runFor(c.resolveAfter); // a late delivery reaches nobody
    }
}

TYPED_TEST_P(LoopBehaviour, YieldLetsEarlierPostedWorkRunFirst) {
    Trace trace;
    spawn(this->loop(), hopAroundPost(&this->loop(), &trace));
    ASSERT_TRUE(this->runUntil([&] { return trace.lines.size() == 3; }));
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"before", "posted", "after"}));
}

TYPED_TEST_P(LoopBehaviour, ACoroutineWhoseOwnerDiedDoesNothingAfterItsNextResumption) {
    Trace trace;
    auto owner = std::make_unique<Owner>();
    TaskHandle task = spawn(this->loop(), tickLater(owner->guard.weak(), owner.get(), &trace));
    // Brings the coroutine into its 20 ms sleep. The owner is then destroyed without cancelling
    // the task, so the sleep runs out normally and only the guard can stop the tick.
    this->driver.runFor(5ms);
    owner.reset();
    ASSERT_TRUE(this->runUntil([&] { return task.isDone(); }));
    EXPECT_EQ(trace.lines, std::vector<std::string>{"owner gone"});
}

// Run under AddressSanitizer: a frame leaked or destroyed twice is reported, a destroyed one resumed too.
TYPED_TEST_P(LoopBehaviour, DestroyingTheLoopDestroysEveryUnfinishedTaskOnce) {
    Trace trace;
    Stream<int> stream(4);
    OneShot<std::string> shot;
    std::vector<int> received;
    std::optional<std::string> result;
    bool ended = false;
    bool finished = false;
    // Declared outside the block so that it is destroyed after the loop its task belonged to.
    ScopedTask outlivesItsLoop;
    {
        // A second loop that dies at the end of this block, while the fixture's loop stays usable
        // for the checks after it.
        TypeParam other;
        spawn(other.loop(), sleepAndNote(aLongTime, &trace, "sleeper"));
        spawn(other.loop(), sleepInChild(&trace));
        spawn(other.loop(), consume(&stream, &received, &ended));
        spawn(other.loop(), awaitOneShot(&shot, aLongTime, &result, &finished));
        other.runFor(5ms);
        // The second loop is not turned again, so this task and the next are destroyed before
        // their first turn. The four above were suspended inside an await.
        spawn(other.loop(), sleepAndNote(10ms, &trace, "never started"));
        outlivesItsLoop = spawn(other.loop(), sleepAndNote(aLongTime, &trace, "owned"));
        EXPECT_EQ(other.loop().liveTasks(), 6u);
    }
    // The stream and the one-shot outlive the coroutines that waited on them, so neither delivery
    // may try to resume a destroyed frame.
    stream.push(1);
    shot.resolver()("late");
    this->driver.runFor(10ms);
    // Unfinished tasks are destroyed, not cancelled: a cancelled sleep would have returned and
    // added a "cut short" line.
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(ended || finished);
    outlivesItsLoop.cancel(); // its loop and frame are gone; nothing may be posted or resumed
}

REGISTER_TYPED_TEST_SUITE_P(
    LoopBehaviour, DestroyingTheLoopDestroysEveryUnfinishedTaskOnce,
    SpawnedBodyRunsOnALaterTurnAfterItsHandleIsStored, DroppingOrReplacingAHandleNeitherCancelsNorDestroys,
    AScopedTaskCancelsItsTaskWhenDestroyedOrReplaced, CancelWakesASleepOnALaterTurnAndTheCodeAfterItRuns,
    ATaskCancelledBeforeItsFirstTurnStillRunsAndItsSleepsEndAtOnce,
    CancellationReachesTheSleepOfAnAwaitedChild,
    StreamKeepsTheNewestElementsAndEndsWhenItsConsumerIsCancelled,
    DelayedCallsRunInDueOrderAndCancelledOnesNever, PostedWorkAndZeroDelayCallsRunTogetherInPostingOrder,
    WorkHandedInFromAnotherThreadRunsOnTheLoopsThreadInOrder,
    RepeatingTimerFiresOnTimeUntilInvalidatedFromItsOwnCallback, DestroyedRepeatingTimerStops,
    OneShotEndsWithTheValueOnTimeoutOrOnCancellation, YieldLetsEarlierPostedWorkRunFirst,
    ACoroutineWhoseOwnerDiedDoesNothingAfterItsNextResumption);

} // namespace quillmar::behaviour
