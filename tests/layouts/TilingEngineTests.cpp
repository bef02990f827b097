/*
 * Checks the pure geometry behind tiling: the frames of each layout, the grid they may use, and
 * the overlapping stacks and cascades. Calls take a count or a list of sizes plus an area and
 * return rectangles, with no state kept between them. Expected values are exact, so they pin down
 * rounding as well as placement. The stack tests build on each other: the preferred strip comes
 * from a table, is limited by the room available, and then becomes a start and a step along one
 * axis.
 */
#include "layouts/TilingEngine.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace quillmar {
namespace {

using TilingEngine::StackReveal;
using TilingEngine::StackStyle;

// The area starts at y = 25, so a layout that forgets to add the area's origin fails.
const Rect desktop(0, 25, 1440, 875);

// Edges are rounded, not sizes, which is why equal shares differ by a few points. In rows, the
// first ends at 25 + 218.75 − 4 = 239.75, rounded to 240, so it is 215 high; inner rows lose half
// a gap on both sides and come out at 211 and 210.
TEST(TilingEngineFrames, LaysOutFourWindowsPerLayout) {
    struct Case {
        Tiling layout;
        double ratio;
        std::vector<Rect> expected;
    } cases[] = {
        {Tiling::grid,
         0.6,
         {Rect(0, 25, 476, 434), Rect(484, 25, 472, 434), Rect(964, 25, 476, 434), Rect(0, 467, 1440, 433)}},
        {Tiling::columns,
         0.6,
         {Rect(0, 25, 356, 875), Rect(364, 25, 352, 875), Rect(724, 25, 352, 875), Rect(1084, 25, 356, 875)}},
        {Tiling::rows,
         0.6,
         {Rect(0, 25, 1440, 215), Rect(0, 248, 1440, 211), Rect(0, 467, 1440, 210), Rect(0, 685, 1440, 215)}},
        {Tiling::mainStack,
         0.6,
         {Rect(0, 25, 860, 875), Rect(868, 25, 572, 288), Rect(868, 321, 572, 283),
          Rect(868, 612, 572, 288)}},
        {Tiling::masterGrid,
         0.6,
         {Rect(0, 25, 860, 875), Rect(868, 25, 280, 434), Rect(1156, 25, 284, 434),
          Rect(868, 467, 572, 433)}},
        {Tiling::monocle, 0.6, {desktop, desktop, desktop, desktop}},
        {Tiling::manual, 0.6, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TilingEngine::frames(c.layout, 4, desktop, 8, c.ratio), c.expected)
            << static_cast<int>(c.layout);
}

// The ratio is held between 0.2 and 0.8: 0.8 × 1440 − 4 = 1148 and 0.2 × 1440 − 4 = 284. NaN ends
// at the lower limit instead of spreading into the frames.
TEST(TilingEngineFrames, ClampsTheMainRatio) {
    for (Tiling layout : {Tiling::mainStack, Tiling::masterGrid}) {
        EXPECT_EQ(TilingEngine::frames(layout, 3, desktop, 8, 0.95).front(), Rect(0, 25, 1148, 875));
        EXPECT_EQ(TilingEngine::frames(layout, 3, desktop, 8, 0.1).front(), Rect(0, 25, 284, 875));
        EXPECT_EQ(
            TilingEngine::frames(layout, 3, desktop, 8, std::numeric_limits<double>::quiet_NaN()).front(),
            Rect(0, 25, 284, 875));
    }
}

TEST(TilingEngineFrames, FewWindowsAndDegenerateAreas) {
    const Tiling all[] = {Tiling::grid,       Tiling::columns, Tiling::rows,  Tiling::mainStack,
                          Tiling::masterGrid, Tiling::monocle, Tiling::manual};
    for (Tiling layout : all) {
        EXPECT_TRUE(TilingEngine::frames(layout, 0, desktop, 8, 0.6).empty());
        // A negative count is treated like zero and must not reach a container as a size.
        EXPECT_TRUE(TilingEngine::frames(layout, -3, desktop, 8, 0.6).empty());
        // A single window has no neighbour, so it takes the whole area without a gap. Manual
        // computes no frames for any count.
        const auto one = TilingEngine::frames(layout, 1, desktop, 8, 0.6);
        if (layout == Tiling::manual)
            EXPECT_TRUE(one.empty());
        else
            EXPECT_EQ(one, std::vector<Rect>{desktop}) << static_cast<int>(layout);
        // An area without height must not break the grid's column count; it still answers a frame per window.
        EXPECT_EQ(TilingEngine::frames(layout, 5, Rect(0, 0, 800, 0), 8, 0.6).size(),
                  layout == Tiling::manual ? 0u : 5u);
        // With no width either, width over height is 0 / 0, which is NaN and not infinity.
        EXPECT_EQ(TilingEngine::frames(layout, 5, Rect(0, 0, 0, 0), 8, 0.6).size(),
                  layout == Tiling::manual ? 0u : 5u);
    }
}

// Five cells at 1.6 make three columns. The second row has only two cells left and splits the full
// width between them, so they are a half wide and not a third.
TEST(TilingEngineGrid, FillsRowsFromTheTopWithTheRemainderWider) {
    const std::vector<Rect> expected{Rect(0, 0, 1.0 / 3, 1.0 / 2), Rect(1 * (1.0 / 3), 0, 1.0 / 3, 1.0 / 2),
                                     Rect(2 * (1.0 / 3), 0, 1.0 / 3, 1.0 / 2),
                                     Rect(0, 1.0 / 2, 1.0 / 2, 1.0 / 2),
                                     Rect(1.0 / 2, 1.0 / 2, 1.0 / 2, 1.0 / 2)};
    EXPECT_EQ(TilingEngine::grid(5, 1.6), expected);
    // A tall area keeps one column; an infinitely wide one puts every cell in one row.
    EXPECT_EQ(TilingEngine::grid(3, 0.1).size(), 3u);
    EXPECT_EQ(TilingEngine::grid(3, 0.1)[2], Rect(0, 2.0 / 3, 1, 1.0 / 3));
    EXPECT_EQ(TilingEngine::grid(3, std::numeric_limits<double>::infinity())[2],
              Rect(2 * (1.0 / 3), 0, 1.0 / 3, 1));
    // NaN falls back to a single column, so the second of three cells lies a third of the way
    // down.
    EXPECT_EQ(TilingEngine::grid(3, std::numeric_limits<double>::quiet_NaN())[1],
              Rect(0, 1.0 / 3, 1, 1.0 / 3));
}

// Top and diagonal strips shrink as the stack grows, by 5 points a window for desktop and 4 for
// zone, from the fifth window until the eighth; then they stay at 32 and 28. Left strips do not
// depend on the count.
TEST(TilingEnginePreferredReveal, StripTable) {
    struct Case {
        StackStyle style;
        StackReveal reveal;
        std::vector<double> byCount; // counts 0, 4, 5, 6, 7, 8, 20
    } cases[] = {
        {StackStyle::desktop, StackReveal::left, {40, 40, 40, 40, 40, 40, 40}},
        {StackStyle::zone, StackReveal::left, {36, 36, 36, 36, 36, 36, 36}},
        {StackStyle::desktop, StackReveal::top, {52, 52, 47, 42, 37, 32, 32}},
        {StackStyle::zone, StackReveal::top, {44, 44, 40, 36, 32, 28, 28}},
        {StackStyle::desktop, StackReveal::diagonal, {52, 52, 47, 42, 37, 32, 32}},
        {StackStyle::zone, StackReveal::diagonal, {44, 44, 40, 36, 32, 28, 28}},
    };
    const int counts[] = {0, 4, 5, 6, 7, 8, 20};
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < 7; ++i) {
            // The strip is returned as a Size with one side zero: left reveals a width, the other
            // two a height.
            const Size strip = TilingEngine::preferredReveal(c.style, c.reveal, counts[i]);
            const Size expected =
                c.reveal == StackReveal::left ? Size{c.byCount[i], 0} : Size{0, c.byCount[i]};
            EXPECT_EQ(strip, expected)
                << static_cast<int>(c.style) << "/" << static_cast<int>(c.reveal) << " count " << counts[i];
        }
    }
}

// Drops the sizes, so that a stack's positions can be compared as one list.
std::vector<Point> origins(const std::vector<Rect>& frames) {
    std::vector<Point> points;
    for (const Rect& frame : frames)
        points.push_back(frame.origin);
    return points;
}

// The whole stack is centred, not its first window. Vertically it spans 700 + 2 × 52 = 804 of 875
// points, which leaves 35.5 above; that is floored to 35, so the first y is 25 + 35 = 60.
TEST(TilingEngineStack, StepsAlongTheChosenEdgeAndCentresTheStack) {
    const std::vector<Size> three(3, Size{1000, 700});
    const auto vertical =
        TilingEngine::stack(three, desktop, StackStyle::desktop, StackRevealMode::automatic);
    EXPECT_EQ(origins(vertical), (std::vector<Point>{{220, 60}, {220, 112}, {220, 164}}));
    for (const Rect& frame : vertical)
        EXPECT_EQ(frame.size, (Size{1000, 700}));
    EXPECT_EQ(origins(TilingEngine::stack(three, desktop, StackStyle::desktop, StackRevealMode::left)),
              (std::vector<Point>{{180, 112}, {220, 112}, {260, 112}}));
    EXPECT_EQ(
        origins(TilingEngine::stack({Size{1000, 700}}, desktop, StackStyle::desktop, StackRevealMode::top)),
        (std::vector<Point>{{220, 112}}));

    // A very wide area stacks sideways on its own (3000 / 700 ≥ 4); zone strips are narrower.
    const auto wide =
        TilingEngine::stack(three, Rect(0, 0, 3000, 700), StackStyle::zone, StackRevealMode::automatic);
    // Three windows span 1000 + 2 × 36 = 1072 points, so the stack starts at (3000 − 1072) / 2 =
    // 964.
    EXPECT_EQ(origins(wide), (std::vector<Point>{{964, 0}, {1000, 0}, {1036, 0}}));
}

TEST(TilingEngineStack, CapsFitsAndOverflows) {
    // Six windows almost as tall as the area: the fitting step (175 / 5 = 35) is under the preferred 42.
    const std::vector<Size> tall(6, Size{800, 700});
    EXPECT_EQ(origins(TilingEngine::stack(tall, desktop, StackStyle::desktop, StackRevealMode::top))[1],
              (Point{320, 25 + 0 + 35}));
    // Too little room: the minimum reveal of 18 wins over fitting and the stack starts at the area's edge.
    const std::vector<Size> full(4, Size{800, 875});
    // The windows fill the height, so nothing is left to share out. Three steps of 18 then push
    // the last window 54 points past the bottom edge: a visible strip matters more here than
    // staying inside.
    EXPECT_EQ(origins(TilingEngine::stack(full, desktop, StackStyle::desktop, StackRevealMode::top)),
              (std::vector<Point>{{320, 25}, {320, 43}, {320, 61}, {320, 79}}));
    // A small area caps the step at 0.36 of its height per gap, below the minimum reveal, unrounded below 1.
    const auto tiny = TilingEngine::stack(std::vector<Size>(3, Size{10, 10}), Rect(0, 0, 10, 4),
                                          StackStyle::desktop, StackRevealMode::top);
    // Three windows have two gaps, so each step is 4 × 0.36 / 2 = 0.72. Flooring it would give 0
    // and hide the windows behind each other.
    EXPECT_EQ(tiny[1].origin.y, 4 * 0.36 / 2);
}

// No windows, or an area with either side zero, gives an empty list, so a caller cannot count on
// one frame per window here.
TEST(TilingEngineStack, DegenerateInputGivesNothing) {
    EXPECT_TRUE(TilingEngine::stack({}, desktop, StackStyle::desktop, StackRevealMode::top).empty());
    EXPECT_TRUE(
        TilingEngine::stack({Size{10, 10}}, Rect(0, 0, 0, 100), StackStyle::desktop, StackRevealMode::top)
            .empty());
    EXPECT_TRUE(
        TilingEngine::stack({Size{10, 10}}, Rect(0, 0, 100, 0), StackStyle::zone, StackRevealMode::left)
            .empty());
}

// An empty stack starts at the middle, 437.5 floored to 437. A single window has no gap to fit, so
// its step stays at the preferred value even though it is not used between windows.
TEST(TilingEngineStackAxis, StartAndStep) {
    EXPECT_EQ(TilingEngine::stackAxis({}, 875, 52, 18).start, 437);
    const auto one = TilingEngine::stackAxis({700}, 875, 52, 18);
    EXPECT_EQ(one.start, 87);
    EXPECT_EQ(one.step, 52);
    // The fitting step (875 − 700) / 2 = 87.5 lies under the preferred step and is floored to a whole point.
    const auto fitted = TilingEngine::stackAxis({700, 700, 700}, 875, 100, 18);
    EXPECT_EQ(fitted.step, 87);
    // Two steps of 87 make a span of 874, which leaves 1 point; half of that is floored to 0.
    EXPECT_EQ(fitted.start, 0);
}

// Each window is 0.72 of the area on both sides, and the usual step is 28 across and 52 down.
TEST(TilingEngineCascade, StepsRightAndDownWithinLimits) {
    const Size size{0.72 * 1440, 0.72 * 875};
    const auto three = TilingEngine::cascade(3, desktop);
    EXPECT_EQ(three, (std::vector<Rect>{Rect({0, 25}, size), Rect({28, 77}, size), Rect({56, 129}, size)}));

    const auto nine = TilingEngine::cascade(9, desktop);
    ASSERT_EQ(nine.size(), 9u);
    // Nine windows share the free height over eight gaps: 245 / 8 = 30.625, less than 52, so the
    // vertical step shrinks. Across, 403.2 / 8 = 50.4 leaves room for the full 28.
    const double dy = (875 - 0.72 * 875) / 8;
    EXPECT_EQ(nine[1].origin, (Point{28, 25 + dy}));
    EXPECT_EQ(nine[8].origin, (Point{8 * 28.0, 25 + 8 * dy}));

    // A small area steps at least 4 points; one window sits at the top-left.
    const auto small = TilingEngine::cascade(30, Rect(0, 0, 100, 100));
    // Sharing 28 free points among 29 gaps would give less than 1 point a step. The minimum of 4
    // wins, so the last windows reach past the area.
    EXPECT_EQ(small[1].origin, (Point{4, 4}));
    EXPECT_EQ(TilingEngine::cascade(1, desktop), std::vector<Rect>{Rect({0, 25}, size)});

    EXPECT_TRUE(TilingEngine::cascade(0, desktop).empty());
    EXPECT_TRUE(TilingEngine::cascade(3, Rect(0, 0, 100, 0)).empty());
}

} // namespace
} // namespace quillmar
