/*
 * Checks that retain trims both maps of a FrameHistory to a given set of windows, with each case
 * working on a fresh copy so that one trim cannot affect the next.
 */
#include "layouts/FrameHistory.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

TEST(FrameHistory, RetainKeepsOnlyTheGivenWindowsInBothMaps) {
    const WindowID a{1, UUID::random()};
    const WindowID b{1, UUID::random()};
    const WindowID c{2, UUID::random()};
    FrameHistory history;
    history.original = {{a, Rect(0, 0, 10, 10)}, {b, Rect(1, 1, 10, 10)}};
    history.previous = {{a, Rect(2, 2, 10, 10)}, {c, Rect(3, 3, 10, 10)}};

    FrameHistory all = history;
    all.retain({a, b, c});
    EXPECT_EQ(all.original, history.original);
    EXPECT_EQ(all.previous, history.previous);

    FrameHistory some = history;
    // The second id shares c's pid but not its UUID, so c must go; matching on the pid alone would
    // keep it.
    some.retain({a, WindowID{2, UUID::random()}}); // same pid as c, another window
    EXPECT_EQ(some.original, (std::unordered_map<WindowID, Rect>{{a, Rect(0, 0, 10, 10)}}));
    EXPECT_EQ(some.previous, (std::unordered_map<WindowID, Rect>{{a, Rect(2, 2, 10, 10)}}));

    FrameHistory none = history;
    none.retain({});
    EXPECT_TRUE(none.original.empty());
    EXPECT_TRUE(none.previous.empty());
}

} // namespace
} // namespace quillmar
