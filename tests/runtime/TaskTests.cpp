#include "runtime/Sleep.hpp"
#include "runtime/Task.hpp"
#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quillmar {
namespace {

using namespace std::chrono_literals;

Task<int> answerAfter(Duration delay, int value) {
    co_await sleep(delay);
    co_return value;
}

Task<void> sumInto(int* out) {
    *out = co_await answerAfter(10ms, 40) + co_await answerAfter(5ms, 2);
}

TEST(Task, AwaitedChildrenReturnTheirValues) {
    VirtualLoop loop;
    int result = 0;
    spawn(loop, sumInto(&result));
    loop.runUntilIdle();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(loop.now(), TimePoint(15ms));
    EXPECT_EQ(loop.liveTasks(), 0u);
}

} // namespace
} // namespace quillmar
