/*
 * Exercises window capture against a simulated desktop: windows are opened there, then asked for
 * by number, and a helper runs the loop to turn each completion into a return value. The fixture's
 * members share one loop and are built in declaration order, so the loop must come before the
 * desktop and the desktop before the capture. The second test covers only the bookkeeping of watch
 * tokens.
 */
#include "platform/sim/SimWindowCapture.hpp"
#include "platform/sim/SimWindowList.hpp"
#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

struct SimWindowCaptureTest : ::testing::Test {
    VirtualLoop loop;
    SimDesktop desktop{loop};
    SimWindowCapture capture{loop, desktop};

    std::optional<WindowImage> captured(std::uint32_t number, PixelSize size) {
        std::optional<WindowImage> result;
        bool called = false;
        // The completion writes to locals by reference, so it has to run before this function
        // returns; the loop run below sees to that.
        capture.capture(number, size, [&](std::optional<WindowImage> image) {
            called = true;
            result = std::move(image);
        });
        EXPECT_FALSE(called) << "completions never run inside the call";
        loop.runUntilIdle();
        EXPECT_TRUE(called);
        return result;
    }
};

TEST_F(SimWindowCaptureTest, CapturesMappedWindowsInTheirColourAndNothingForUnmappedOrUnknownOnes) {
    desktop.addApplication(SimApplication{.pid = 5});
    const auto shown = desktop.openWindow(5, SimWindow{.frame = {10, 20, 300, 200}});
    const auto minimized = desktop.openWindow(5, SimWindow{.minimized = true});
    const auto elsewhere = desktop.openWindow(5, SimWindow{.space = 2});
    const auto number = SimWindowList::windowNumber(shown);
    capture.setColour(number, 0xFF112233u);

    const auto image = captured(number, {30, 20});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (PixelSize{30, 20}));
    // 30 pixels of 4 bytes make a row of 120 bytes; (29, 19) is the last pixel of the last row.
    EXPECT_EQ(image->stride, 120);
    EXPECT_EQ(image->pixel(29, 19), 0xFF112233u);
    EXPECT_FALSE(captured(SimWindowList::windowNumber(minimized), {30, 20}));
    EXPECT_FALSE(captured(SimWindowList::windowNumber(elsewhere), {30, 20}));
    EXPECT_FALSE(captured(9999, {30, 20}));
    capture.captureFails = true;
    EXPECT_FALSE(captured(number, {30, 20}));
    // Requests that gave no image are recorded too: one success, three windows without an image
    // and one forced failure.
    EXPECT_EQ(capture.captures().size(), 5u);

    std::optional<std::vector<ShareableWindow>> listed;
    capture.shareableWindows([&](auto list) { listed = std::move(list); });
    loop.runUntilIdle();
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 3u) << "every window, on screen or not";
    // The window opened first comes last in the list.
    EXPECT_EQ(listed->back(), (ShareableWindow{number, Rect(10, 20, 300, 200)}));
}

TEST_F(SimWindowCaptureTest, WatchedWindowsAreTheUnionOfTheLiveTokens) {
    const auto first = capture.watch({1, 2});
    const auto second = capture.watch({2, 3});
    EXPECT_NE(first, second);
    capture.unwatch(first);
    EXPECT_EQ(capture.watched(), (std::set<std::uint32_t>{2, 3}));
    // Giving up a token twice changes nothing: 2 and 3 stay watched through the second token until
    // that one goes too.
    capture.unwatch(first);
    capture.unwatch(second);
    EXPECT_TRUE(capture.watched().empty());
}

} // namespace
} // namespace quillmar
