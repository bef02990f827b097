/*
 * Checks the geometric and filtering rules that decide which window a drag may be moving: whether
 * a press lies in a title strip, which windows qualify under the pointer, which window server
 * entry matches one, how many are probed, and whether a window's move agrees with the pointer's.
 * The functions are called directly on hand-built values, so no desktop or event loop is involved.
 * Most cases sit just on or just past a limit, which makes the tables the place to look before
 * changing a tolerance.
 */
#include "services/DragCandidates.hpp"

#include "services/WindowOrderFixtures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quillmar {
namespace {

using testing::titles;
using WindowServer::VisibleWindow;

// A movable window, since only those can be dragged.
ManagedWindow window(std::int32_t pid, Rect frame, std::string title = {}) {
    ManagedWindow w = testing::makeWindow(pid, frame, std::move(title));
    w.movable = true;
    return w;
}

TEST(DragCandidates, TitleStripBoundsAreInclusive) {
    struct Case {
        Rect frame;
        Point p;
        bool inside;
    };
    // For this frame the strip spans x 108 to 492 and y 202 to 252: 8 points in from each side,
    // and from 2 to 52 points below the top. At a height of 30 the bottom edge, 230, cuts it off
    // before 252.
    const Rect frame(100, 200, 400, 300);
    const Case cases[] = {
        {frame, {108, 210}, true},
        {frame, {107.9, 210}, false},
        {frame, {492, 210}, true},
        {frame, {492.1, 210}, false},
        {frame, {300, 202}, true},
        {frame, {300, 201}, false},
        {frame, {300, 252}, true},
        {frame, {300, 252.1}, false},
        // A window 30 points tall: the strip ends at its bottom edge.
        {Rect(100, 200, 400, 30), {300, 230}, true},
        {Rect(100, 200, 400, 30), {300, 230.1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragCandidates::inTitleStrip(c.frame, c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(DragCandidates, OnlyEligibleWindowsUnderThePointerWithTheFocusedOneFirst) {
    const Rect frame(0, 0, 800, 600);
    ManagedWindow minimized = window(1, frame, "minimized");
    minimized.minimized = true;
    ManagedWindow fullScreen = window(2, frame, "full screen");
    fullScreen.fullScreen = true;
    ManagedWindow fixed = window(3, frame, "fixed");
    fixed.movable = false;
    const ManagedWindow first = window(4, frame, "first");
    const ManagedWindow elsewhere = window(5, Rect(900, 0, 400, 300), "elsewhere");
    const ManagedWindow focused = window(6, frame, "focused");
    // The copy keeps the id but changes the title, so the result reveals which of the two
    // snapshots was returned.
    ManagedWindow staleFocused = focused;
    staleFocused.title = "stale";

    const std::vector<ManagedWindow> list{minimized, fullScreen, fixed, first, staleFocused, elsewhere};
    // The point lies inside the shared frame but left of x 900, where the window named elsewhere
    // begins.
    const Point p{400, 20};
    EXPECT_EQ(titles(DragCandidates::underPointer(list, focused, p)), (testing::Titles{"focused", "first"}));
    // The focused snapshot leads even when the list lacks it.
    EXPECT_EQ(titles(DragCandidates::underPointer({first}, focused, p)),
              (testing::Titles{"focused", "first"}));
    // With no focused window the list order is kept, and the list's own snapshot of window 6 is
    // used.
    EXPECT_EQ(titles(DragCandidates::underPointer(list, std::nullopt, p)),
              (testing::Titles{"first", "stale"}));
}

TEST(DragCandidates, VisibleEntryNeedsExactlyOneEntryWithinThreePoints) {
    const ManagedWindow w = window(7, Rect(100, 100, 800, 600));
    const auto entry = [](std::uint32_t id, std::int32_t pid, Rect frame, std::int64_t layer = 0) {
        return VisibleWindow{.id = id, .pid = pid, .frame = frame, .layer = layer};
    };
    struct Case {
        std::vector<VisibleWindow> list;
        // Empty both when nothing matches and when several entries do.
        std::optional<std::uint32_t> match;
    };
    // The tolerance applies to x, y, width and height separately and includes 3: the first entry
    // is off by exactly 3 in all four, while 3.5 in a single one is enough to fail.
    const Case cases[] = {
        {{entry(1, 7, Rect(103, 97, 803, 597))}, 1},
        {{entry(1, 7, Rect(103.5, 100, 800, 600))}, std::nullopt},
        {{entry(1, 7, Rect(100, 100, 800, 596.5))}, std::nullopt},
        // Any layer counts; another process never does.
        {{entry(1, 7, Rect(100, 100, 800, 600), 3)}, 1},
        {{entry(1, 8, Rect(100, 100, 800, 600)), entry(2, 7, Rect(101, 100, 800, 600))}, 2},
        // Two of the same process: ambiguous.
        {{entry(1, 7, Rect(100, 100, 800, 600)), entry(2, 7, Rect(102, 101, 800, 600))}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = DragCandidates::visibleEntry(w, c.list);
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.match);
    }
}

TEST(DragCandidates, ProbesAtMostFiveWithTheFocusedFirst) {
    std::vector<DragMonitor::Candidate> candidates;
    // Each title is the candidate's index, so the joined titles spell out the resulting order.
    for (int i = 0; i < 7; ++i)
        candidates.push_back({window(i, Rect(0, 0, 10, 10), std::to_string(i)), std::nullopt});
    const auto names = [](const std::vector<DragMonitor::Candidate>& list) {
        std::string text;
        for (const auto& c : list)
            text += c.window.title;
        return text;
    };
    // Candidate 5 moves to the front and takes one of the five places, so 4 is dropped along with
    // 6.
    EXPECT_EQ(names(DragCandidates::probed(candidates, candidates[5].window.id)), "50123");
    EXPECT_EQ(names(DragCandidates::probed(candidates, std::nullopt)), "01234");
    // A focused id that is not among the candidates adds nothing, unlike the focused snapshot in
    // underPointer.
    EXPECT_EQ(names(DragCandidates::probed({candidates[0], candidates[1]}, candidates[6].window.id)), "01");
}

TEST(DragCandidates, AWindowFollowsThePointerWhenSizeDistanceAndDirectionAgree) {
    struct Case {
        const char* what;
        Rect to;
        // A displacement, not a position; the window's own displacement is the difference between
        // the two frames.
        Point pointerMove;
        bool follows;
    };
    // Both moves must reach the sensitivity of 6, but their lengths need not match: a window move
    // of 6 against a pointer move of 40 still follows. Direction has some slack: (40, 0) against
    // (40, 20) is about 27 degrees apart and passes, while 45 degrees fails. A size change of 2.9
    // passes and 3 does not.
    const Rect from(100, 100, 800, 600);
    const Case cases[] = {
        {"same move", Rect(140, 130, 800, 600), {40, 30}, true},
        {"a little off course", Rect(140, 100, 800, 600), {40, 20}, true},
        {"opposite", Rect(60, 70, 800, 600), {40, 30}, false},
        {"at a right angle", Rect(100, 140, 800, 600), {40, 0}, false},
        {"about 45 degrees off", Rect(140, 140, 800, 600), {40, 0}, false},
        {"width changed by 3", Rect(140, 130, 803, 600), {40, 30}, false},
        {"height changed by 2.9", Rect(140, 130, 800, 597.1), {40, 30}, true},
        {"window moved less than the sensitivity", Rect(105, 100, 800, 600), {40, 0}, false},
        {"window moved exactly the sensitivity", Rect(106, 100, 800, 600), {40, 0}, true},
        {"pointer moved less than the sensitivity", Rect(140, 100, 800, 600), {5.9, 0}, false},
        {"not a number", Rect(140, 100, 800, 600), {std::nan(""), 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragCandidates::followsPointer(from, c.to, c.pointerMove, 6), c.follows) << c.what;
}

} // namespace
} // namespace quillmar
