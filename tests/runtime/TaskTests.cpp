/*
 * Checks a coroutine type whose body starts when it is awaited or spawned, not when the coroutine
 * is called. Most tests spawn a task on a VirtualLoop, drain the loop and then read results the
 * coroutine wrote through pointers to the test's locals, so those locals have to outlive the
 * drain. Misuse is covered twice: static assertions reject awaiting a named task in place, and
 * death tests catch awaiting an empty one at run time.
 */
#include "runtime/Sleep.hpp"
#include "runtime/Task.hpp"
#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace quillmar {
namespace {

using namespace std::chrono_literals;

Task<int> answerAfter(Duration delay, int value) {
    co_await sleep(delay);
    co_return value;
}

Task<std::unique_ptr<std::string>> makeName(std::string text) {
    co_return std::make_unique<std::string>(std::move(text));
}

Task<void> combine(int* sum, std::string* name) {
    *sum = co_await answerAfter(10ms, 40) + co_await answerAfter(5ms, 2);
    *name = *co_await makeName("moved out");
}

TEST(Task, AwaitedChildrenRunInTurnAndHandBackTheirResults) {
    VirtualLoop loop;
    int sum = 0;
    std::string name;
    const TaskHandle task = spawn(loop, combine(&sum, &name));
    loop.runUntilIdle();
    EXPECT_EQ(sum, 42);
    EXPECT_EQ(name, "moved out");
    // The operands of the sum may be evaluated in either order, yet the delays add up: 10 ms + 5
    // ms = 15 ms. Children running side by side would leave the clock at 10 ms.
    EXPECT_EQ(loop.now(), TimePoint(15ms));
    EXPECT_TRUE(task.isDone());
    EXPECT_EQ(loop.liveTasks(), 0u);
}

Task<void> markRan(bool* ran) {
    *ran = true;
    co_return;
}

TEST(Task, ATaskNeverAwaitedOrSpawnedNeverRunsAndFreesItsFrame) {
    bool ran = false;
    { const Task<void> unused = markRan(&ran); }
    Task<void> replaced = markRan(&ran);
    // Assigning over a task that never started has to release the first frame without running it.
    replaced = markRan(&ran);
    EXPECT_FALSE(ran);
}

// Many children that finish without suspending must not grow the stack with each one.
Task<int> immediate(int value) {
    co_return value;
}

// If each finished child resumed its parent through a nested call, 200000 rounds would pile up as
// many stack frames and overflow.
Task<void> awaitManyInARow(long* total) {
    for (int i = 0; i < 200000; ++i) {
        *total += co_await immediate(1);
    }
}

TEST(Task, ChildrenThatFinishAtOnceDoNotGrowTheStack) {
    VirtualLoop loop;
    long total = 0;
    spawn(loop, awaitManyInARow(&total));
    loop.runUntilIdle();
    EXPECT_EQ(total, 200000);
}

// A named task is awaited with std::move, and only once: awaiting it in place does not compile.
template <class T>
concept AwaitableInPlace = requires(T& task) {
    // The parameter is an lvalue here, so this is satisfied only if co_await works without a move.
    task.operator co_await();
};
static_assert(!AwaitableInPlace<Task<int>>);
static_assert(!AwaitableInPlace<Task<void>>);
static_assert(requires(Task<int> task) { std::move(task).operator co_await(); });

Task<void> awaitNamed(Task<int> child, int* result, bool* emptied) {
    *result = co_await std::move(child);
    *emptied = !child;
}

TEST(Task, AwaitingANamedTaskConsumesIt) {
    VirtualLoop loop;
    int result = 0;
    bool emptied = false;
    spawn(loop, awaitNamed(answerAfter(5ms, 7), &result, &emptied));
    loop.runUntilIdle();
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(emptied);
    EXPECT_EQ(loop.liveTasks(), 0u);
}

// Unused where assertions are off.
[[maybe_unused]] Task<void> awaitTwice(Task<int> child) {
    co_await std::move(child);
    // The await above left child empty, so this one has no frame to resume and must hit the
    // assertion.
    co_await std::move(child);
}

[[maybe_unused]] Task<void> awaitEmpty() {
    co_await Task<void>();
}

TEST(TaskDeathTest, AwaitingAnEmptyOrAlreadyAwaitedTaskIsAnAssertion) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are off";
#else
    // The loop is built inside the lambda because EXPECT_DEATH runs its statement in a separate
    // process, where the whole run has to take place.
    const auto run = [](Task<void> task) {
        VirtualLoop loop;
        spawn(loop, std::move(task));
        loop.runUntilIdle();
    };
    EXPECT_DEATH(run(awaitTwice(immediate(1))), "already awaited");
    EXPECT_DEATH(run(awaitEmpty()), "already awaited");
#endif
}

Task<void> noteCancellation(std::vector<bool>* seen) {
    seen->push_back(isCancelled());
    // Suspending here gives the test a point between the two answers at which to cancel.
    co_await yield();
    seen->push_back(isCancelled());
}

TEST(Task, IsCancelledAnswersForTheRunningTaskOnly) {
    VirtualLoop loop;
    std::vector<bool> first;
    std::vector<bool> second;
    TaskHandle cancelled = spawn(loop, noteCancellation(&first));
    spawn(loop, noteCancellation(&second));
    // One event takes the first task up to its yield; the second has not begun. The cancel that
    // follows therefore falls between the first task's two answers, giving false and then true.
    loop.runOnce();
    cancelled.cancel();
    EXPECT_FALSE(isCancelled()) << "outside any task";
    loop.runUntilIdle();
    EXPECT_EQ(first, (std::vector<bool>{false, true}));
    EXPECT_EQ(second, (std::vector<bool>{false, false}));
}

TEST(Task, AnEmptyHandleAnswersFalseAndIgnoresCancel) {
    TaskHandle none;
    none.cancel();
    EXPECT_FALSE(none);
    EXPECT_FALSE(none.isCancelled());
    EXPECT_FALSE(none.isDone());

    VirtualLoop loop;
    // Spawning an empty task starts nothing and hands back an empty handle.
    EXPECT_FALSE(spawn(loop, Task<void>()));
}

TEST(Task, CancellingAFinishedTaskChangesNothing) {
    VirtualLoop loop;
    bool ran = false;
    TaskHandle task = spawn(loop, markRan(&ran));
    loop.runUntilIdle();
    task.cancel();
    EXPECT_TRUE(task.isDone());
    // A late cancel is not recorded, so a task that ran to its end can be told from one that was
    // cancelled.
    EXPECT_FALSE(task.isCancelled());
}

} // namespace
} // namespace quillmar
