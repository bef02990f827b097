/*
 * Pins down the two ways in which managed windows are paired with window server entries, using
 * hand-written lists and no desktop. Ordering accepts an entry of the same process whose frame is
 * within 3 points, then reverses the front-to-back list; windows without a single match go to the
 * back, except the focused one, which goes to the front. Looking up one window is looser about
 * position, allowing 6 points, but answers nothing when the choice stays ambiguous.
 */
#include "services/WindowServer.hpp"

#include "services/WindowOrderFixtures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmar {
namespace {

using testing::makeWindow;
using testing::Titles;
using testing::titles;
using WindowServer::VisibleWindow;

// The title stays empty while the managed windows have names, so a match shows that titles need
// not agree.
VisibleWindow entry(std::uint32_t number, std::int32_t pid, Rect frame, std::int64_t layer = 0) {
    return VisibleWindow{number, pid, frame, layer, "", true};
}

TEST(WindowServerBackToFront, OrdersByDepthInTheOnScreenList) {
    const ManagedWindow a = makeWindow(1, Rect(0, 0, 800, 600), "A");
    const ManagedWindow b = makeWindow(1, Rect(100, 100, 800, 600), "B");
    const ManagedWindow c = makeWindow(2, Rect(200, 200, 800, 600), "C");
    // Front to back: C, A, B. A's entry is off by exactly 3 points, which still matches.
    const std::vector<VisibleWindow> visible = {entry(30, 2, c.frame), entry(10, 1, Rect(3, -3, 803, 597)),
                                                entry(20, 1, b.frame)};
    // The windows are passed as A, B, C, so the expected B, A, C can only come from the list.
    EXPECT_EQ(titles(WindowServer::backToFront({a, b, c}, visible, std::nullopt)), (Titles{"B", "A", "C"}));

    // More than 3 points off, or another process's entry, is no match: A goes to the back.
    const std::vector<VisibleWindow> off = {entry(30, 2, c.frame), entry(10, 1, Rect(3.5, 0, 800, 600)),
                                            entry(11, 9, a.frame), entry(20, 1, b.frame)};
    // Entry 11 has exactly A's frame but belongs to process 9, so it may not lend A its depth.
    EXPECT_EQ(titles(WindowServer::backToFront({b, a, c}, off, std::nullopt)), (Titles{"A", "B", "C"}));
}

TEST(WindowServerBackToFront, UnmatchedWindowsGoBackUnlessFocused) {
    const ManagedWindow u1 = makeWindow(1, Rect(0, 0, 500, 500), "U1");
    const ManagedWindow f = makeWindow(1, Rect(0, 0, 500, 500), "F");
    const ManagedWindow m = makeWindow(2, Rect(50, 50, 600, 400), "M");
    const ManagedWindow u2 = makeWindow(3, Rect(70, 70, 600, 400), "U2");
    // Two same-process entries on top of each other: neither U1 nor F has a single match.
    const std::vector<VisibleWindow> visible = {entry(1, 1, u1.frame), entry(2, 1, u1.frame),
                                                entry(3, 2, m.frame)};

    // U1 and U2 have no match and keep their given order at the back. F has none either, but being
    // focused it ends up last, which is the front.
    EXPECT_EQ(titles(WindowServer::backToFront({u1, f, m, u2}, visible, f.id)),
              (Titles{"U1", "U2", "M", "F"}));
    // Without a focused id F is an ordinary unmatched window and takes its place between U1 and
    // U2.
    EXPECT_EQ(titles(WindowServer::backToFront({u1, f, m, u2}, visible, std::nullopt)),
              (Titles{"U1", "F", "U2", "M"}));
    // With no entries at all, the focused window still moves from the first place to the last.
    EXPECT_EQ(titles(WindowServer::backToFront({f, u1, u2}, {}, f.id)), (Titles{"U1", "U2", "F"}));
}

TEST(WindowServerMatchingWindow, AnswersOnlyAnUnambiguousEntry) {
    const ManagedWindow window = makeWindow(7, Rect(100, 100, 800, 600));
    struct Case {
        const char* name;
        std::vector<VisibleWindow> list;
        // An unset value means that no entry may be returned.
        std::optional<std::uint32_t> expected;
    };
    // Size decides only between several candidates: 850 × 600 loses to 800 × 600, yet a lone 700 ×
    // 500 entry is accepted. A width of 803 still counts as the same size as 800, which makes the
    // second case ambiguous.
    const std::vector<Case> cases = {
        {"same size wins over a wider one",
         {entry(1, 7, Rect(100, 100, 850, 600)), entry(2, 7, Rect(100, 100, 800, 600))},
         2},
        {"two of the same size are ambiguous",
         {entry(1, 7, Rect(100, 100, 800, 600)), entry(2, 7, Rect(104, 98, 803, 600))},
         std::nullopt},
        {"a single smaller candidate", {entry(1, 7, Rect(100, 100, 700, 500))}, 1},
        {"two candidates, none of the size",
         {entry(1, 7, Rect(100, 100, 10, 10)), entry(2, 7, Rect(100, 100, 20, 20))},
         std::nullopt},
        {"other layers are ignored",
         {entry(1, 7, window.frame, 3), entry(2, 7, Rect(101, 101, 200, 200))},
         2},
        {"other processes are ignored", {entry(1, 8, window.frame)}, std::nullopt},
        {"origin within 6 points", {entry(1, 7, Rect(106, 94, 800, 600))}, 1},
        {"origin more than 6 points off", {entry(1, 7, Rect(106.5, 100, 800, 600))}, std::nullopt},
        {"empty list", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = WindowServer::matchingWindow(window, c.list);
        if (c.expected) {
            // The assertion ends the test here, because reading the id of an absent result would
            // be undefined.
            ASSERT_TRUE(found.has_value()) << c.name;
            EXPECT_EQ(found->id, *c.expected) << c.name;
        } else {
            EXPECT_FALSE(found.has_value()) << c.name;
        }
    }
}

} // namespace
} // namespace quillmar
