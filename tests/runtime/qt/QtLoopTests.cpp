/*
 * Checks descriptor watching on the Qt loop and what becomes of posts when a loop is destroyed.
 * Each test creates the shared application object before its loop, and the time limits here are
 * real time.
 */
#include "runtime/qt/QtLoop.hpp"
#include "runtime/qt/TestApplication.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <unistd.h>

namespace quillmar {
namespace {

using namespace std::chrono_literals;

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void write(char c) const { EXPECT_EQ(::write(fds[1], &c, 1), 1); }
    char read() const {
        char c = 0;
        EXPECT_EQ(::read(fds[0], &c, 1), 1);
        return c;
    }
};

TEST(QtLoop, WatchesADescriptorForReadabilityUntilStopped) {
    testApplication();
    QtLoop loop;
    Pipe pipe;
    std::string received;
    const WatchId watch = loop.watchReadable(pipe.fds[0], [&] { received += pipe.read(); });
    ASSERT_NE(watch, 0u);
    pipe.write('a');
    ASSERT_TRUE(loop.runUntil([&] { return received == "a"; }, 2s));
    pipe.write('b');
    // A second byte shows that the watch stays active after its first callback.
    ASSERT_TRUE(loop.runUntil([&] { return received == "ab"; }, 2s));

    loop.stopWatching(watch);
    loop.stopWatching(watch); // harmless twice
    pipe.write('c');
    // Gives a watch that was still active time to read the waiting byte.
    loop.runFor(30ms);
    EXPECT_EQ(received, "ab");
    EXPECT_EQ(loop.watchReadable(-1, [] {}), 0u);
}

TEST(QtLoop, PostsStillQueuedWhenTheLoopGoesAreDropped) {
    testApplication();
    int runs = 0;
    {
        QtLoop loop;
        loop.post([&] { ++runs; });
        loop.postAfter(0ms, [&] { ++runs; });
    }
    // Another loop processes events of the same application, so a callback left behind by the
    // first would run here and be counted; runs is declared outside the block for that reason.
    QtLoop other;
    other.runFor(20ms);
    EXPECT_EQ(runs, 0);
}

} // namespace
} // namespace quillmar
