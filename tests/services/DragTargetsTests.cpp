/*
 * Checks how a pointer position during a drag becomes a target frame. The edge tests map a point
 * to a snap position from its distance to the display's sides. The fixture tests run the full
 * path: the held modifier gates everything, the display containing the point is chosen, its edges
 * are tried, and then the zones of a custom layout. A target pairs the frame to fill with the
 * usable rectangle of its display, and no target is a regular outcome.
 */
#include "services/DragTargets.hpp"

#include "platform/EventMonitors.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quillmar {
namespace {

TEST(DragTargetsEdge, CornersComeFirstThenTheSides) {
    struct Case {
        Rect bounds;
        Point p;
        // The expected position with the last argument of edgePosition false; thirds is the one
        // with it true. Corners are the same in both modes.
        std::optional<Snap> halves;
        std::optional<Snap> thirds;
    };
    // With a threshold of 26 the right band starts at x 1414 and the bottom band at y 874, which
    // is where the inclusive cases below sit.
    const Rect screen(0, 0, 1440, 900);
    const Case cases[] = {
        {screen, {10, 10}, Snap::topLeft, Snap::topLeft},
        {screen, {1430, 10}, Snap::topRight, Snap::topRight},
        {screen, {10, 890}, Snap::bottomLeft, Snap::bottomLeft},
        {screen, {1430, 890}, Snap::bottomRight, Snap::bottomRight},
        {screen, {10, 450}, Snap::left, Snap::leftThird},
        {screen, {1430, 450}, Snap::right, Snap::rightThird},
        // The top edge: a full-height middle column with thirds, not the top row.
        {screen, {720, 10}, Snap::maximize, Snap::centerThird},
        {screen, {720, 890}, Snap::bottom, Snap::bottomThird},
        // The threshold is inclusive.
        {screen, {26, 450}, Snap::left, Snap::leftThird},
        {screen, {26.1, 450}, std::nullopt, std::nullopt},
        {screen, {1414, 450}, Snap::right, Snap::rightThird},
        {screen, {720, 26}, Snap::maximize, Snap::centerThird},
        {screen, {720, 874}, Snap::bottom, Snap::bottomThird},
        {screen, {720, 450}, std::nullopt, std::nullopt},
        // A very short display: top and bottom at once, top corners win.
        {Rect(0, 0, 1440, 40), {10, 20}, Snap::topLeft, Snap::topLeft},
        // Narrower than twice the threshold: both sides at once, the left one wins.
        {Rect(0, 0, 40, 900), {20, 450}, Snap::left, Snap::leftThird},
        {Rect(0, 0, 40, 900), {20, 10}, Snap::topLeft, Snap::topLeft},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DragTargets::edgePosition(c.p, c.bounds, 26, false), c.halves) << c.p.x << "," << c.p.y;
        EXPECT_EQ(DragTargets::edgePosition(c.p, c.bounds, 26, true), c.thirds) << c.p.x << "," << c.p.y;
    }
}

struct DragTargetsTest : ::testing::Test {
    // The usable rectangle starts 25 points below the top of the bounds, so mixing up the two
    // would show in the expected frames.
    const DisplayInfo main{"MAIN", "Built-in", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true};
    const DisplayInfo right{"RIGHT", "Right", Rect(1440, 0, 1280, 800), Rect(1440, 0, 1280, 800), false};
    std::vector<DisplayInfo> displays{main, right};
    Preferences preferences;

    // Stands in for the coordinator's area: the usable rectangle less an 8-point margin.
    static Rect area(const DisplayInfo& display) { return display.usable.insetBy(8, 8); }

    // Reads displays and preferences at the time of the call, so a test changes those members
    // first and then asks again.
    std::optional<DragMonitor::Target> at(Point p, std::uint64_t modifiers = 0) const {
        return DragTargets::target(p, modifiers, displays, preferences, area);
    }
};

TEST_F(DragTargetsTest, EdgeTargetsFillTheDisplaysAreaAndKeepItsUsableRectangle) {
    // The area is (8, 33, 1424, 859). Taking 8 points between the halves leaves (1424 - 8) / 2 =
    // 708 for the left one. On the right display it is (1264 - 8) / 2 = 628.
    EXPECT_EQ(at({10, 450}), (DragMonitor::Target{Rect(8, 33, 708, 859), main.usable}));
    // The main display's right edge is exclusive: that column belongs to the display on its right.
    EXPECT_EQ(at({1440, 400}), (DragMonitor::Target{Rect(1448, 8, 628, 784), right.usable}));
    // The bottom edge is exclusive too: y 900 lies on no display, so there is no target although
    // the edge is near.
    EXPECT_EQ(at({720, 900}), std::nullopt);
    displays = {main};
    EXPECT_EQ(at({1440, 400}), std::nullopt);
    EXPECT_EQ(at({720, 450}), std::nullopt);
}

TEST_F(DragTargetsTest, TheRequiredModifierGatesEveryTarget) {
    struct Case {
        DragModifier required;
        // A bit mask: the required modifier has to be among the held ones, and further modifiers
        // do no harm.
        std::uint64_t held;
        bool target;
    };
    const Case cases[] = {
        {DragModifier::none, 0, true},
        {DragModifier::option, 0, false},
        {DragModifier::option, EventModifier::option | EventModifier::shift, true},
        {DragModifier::control, EventModifier::option, false},
        {DragModifier::control, EventModifier::control, true},
        {DragModifier::shift, EventModifier::shift, true},
        {DragModifier::command, EventModifier::control, false},
        {DragModifier::command, EventModifier::command, true},
    };
    for (const Case& c : cases) {
        preferences.dragModifier = c.required;
        // This point has an edge target when no modifier is required, so the outcome depends on
        // the modifier alone.
        EXPECT_EQ(at({10, 450}, c.held).has_value(), c.target)
            << static_cast<int>(c.required) << " " << c.held;
    }
}

TEST_F(DragTargetsTest, CustomZonesComeFromTheDisplaysLayoutElseOneWithoutDisplay) {
    const auto full = Zone::make(Rect(0, 0, 1, 1));
    const CustomLayout other = CustomLayout::make("Other", "RIGHT", {full}, 0, 0, true);
    const CustomLayout anyDisplay = CustomLayout::make("Any", std::nullopt, {full}, 0, 0, true);
    // Zones are fractions of the usable rectangle less the margin of 10, here (10, 35, 1420, 855).
    // Edges between cells give up half of the gap of 20, while outer edges keep their place: the
    // left cell spans 10 to 720 and its frame ends at 710, giving a width of 700.
    const CustomLayout own =
        CustomLayout::make("Own", "MAIN",
                           {Zone::make(Rect(0, 0, 0.5, 1)), Zone::make(Rect(0.5, 0, 0.5, 1)),
                            Zone::make(Rect(0.25, 0.25, 0.5, 0.5))},
                           20, 10, true);
    CustomLayout notOffered = own;
    // An unset flag counts as not offered, so the layout that wins in the first case yields
    // nothing in the last.
    notOffered.useForDrag = std::nullopt;
    preferences.customDrag = true;

    struct Case {
        const char* what;
        std::vector<CustomLayout> layouts;
        Point p;
        std::optional<Rect> frame;
    };
    // The middle zone's top is 35 + 0.25 * 855 + 10 = 258.75 and its bottom 666.25. Rounding these
    // edges to 259 and 666 gives the height 407, where rounding the height of 407.5 itself could
    // differ. The gap case works because x 712 is past the left frame's end at 710 but still
    // inside its cell, which reaches 720.
    const Case cases[] = {
        {"the later of two overlapping zones",
         {other, anyDisplay, own},
         {720, 450},
         Rect(375, 259, 690, 407)},
        {"one zone only", {other, anyDisplay, own}, {200, 450}, Rect(10, 35, 700, 855)},
        {"in the gap between two cells", {own}, {712, 100}, Rect(10, 35, 700, 855)},
        {"an edge before any zone", {own}, {10, 450}, Rect(8, 33, 708, 859)},
        {"a layout without display", {other, anyDisplay}, {720, 450}, main.usable},
        {"only another display's layout", {other}, {720, 450}, std::nullopt},
        {"not offered for dragging", {notOffered}, {720, 450}, std::nullopt},
    };
    for (const Case& c : cases) {
        preferences.layouts = c.layouts;
        const auto found = at(c.p);
        EXPECT_EQ(found ? std::optional(found->frame) : std::nullopt, c.frame) << c.what;
        if (found) {
            // The target keeps the display's whole usable rectangle, even when the frame is just
            // one zone of it.
            EXPECT_EQ(found->usable, main.usable) << c.what;
        }
    }

    preferences.layouts = {CustomLayout::make("Left", "MAIN", {Zone::make(Rect(0, 0, 0.5, 1))}, 0, 0, true)};
    // A point outside the layout's zones gets no target; the nearest zone is not used instead.
    EXPECT_EQ(at({1000, 450}), std::nullopt);
    preferences.customDrag = false;
    // The point lies inside the zone and away from the edges, so switching custom dragging off
    // leaves nothing to offer.
    EXPECT_EQ(at({200, 450}), std::nullopt);
}

} // namespace
} // namespace quillmar
