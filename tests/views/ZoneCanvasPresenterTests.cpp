/*
 * Checks the calculations behind the zone canvas without creating a widget, mostly as tables of
 * inputs and expected results. The tests follow the path of the data: pick a display area, scale
 * it into the canvas, turn a layout into figures ordered back to front, then hit-test those
 * figures. Further tests turn a drag or a stepper click into a new zone rectangle. Zones are
 * fractions of the tiling area, while frames, hit points and translations are canvas points, so
 * many expected values are one converted into the other.
 */
#include "views/settings/ZoneCanvasPresenter.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

// The usable area starts 25 points down, so it differs from the 1440 × 900 fallback area. A result
// therefore shows which of the two was chosen.
const DisplayInfo builtIn{"BUILT-IN", "Built-in", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true};
const DisplayInfo external{"EXTERNAL", "External", Rect(1440, 0, 2560, 1440), Rect(1440, 0, 2560, 1400),
                           false};

// Compares each part within a few units in the last place, because values such as 0.2 + 50 / 500
// need not equal the literal 0.3 exactly. The checks are non-fatal, so one call can report several
// wrong parts.
void expectRect(Rect actual, Rect expected) {
    EXPECT_DOUBLE_EQ(actual.minX(), expected.minX());
    EXPECT_DOUBLE_EQ(actual.minY(), expected.minY());
    EXPECT_DOUBLE_EQ(actual.width(), expected.width());
    EXPECT_DOUBLE_EQ(actual.height(), expected.height());
}

TEST(ZoneCanvasPresenter, PreviewsTheLayoutsDisplayElseTheActiveOneElseAFixedArea) {
    // "GONE" is not in the list of displays passed below. A layout naming a display that is not
    // connected is thus treated like one naming none.
    const struct {
        std::optional<std::string> display;
        std::optional<DisplayInfo> active;
        Rect usable;
    } cases[] = {
        {"EXTERNAL", builtIn, external.usable},
        {"GONE", builtIn, builtIn.usable},
        {std::nullopt, external, external.usable},
        {"GONE", std::nullopt, Rect(0, 0, 1440, 900)},
        {std::nullopt, std::nullopt, Rect(0, 0, 1440, 900)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(previewUsable(c.display, {builtIn, external}, c.active), c.usable)
            << c.display.value_or("-");
}

TEST(ZoneCanvasPresenter, CentresTheDisplayAndTheZoneAreaAtOneScale) {
    // The scale is the smaller of the two ratios. In the first case 720 / 1440 = 0.5 beats 500 /
    // 900, so the display becomes 720 × 450 and the 50 spare points split into 25 above and below.
    // In the second case 145 / 500 = 0.29 gives 290 × 145, centred at x = (800 − 290) / 2 = 255.
    // The area's own origin (100, 50) does not reach the canvas coordinates.
    const struct {
        Rect usable;
        double margin;
        Size canvas;
        // The tiling area stays in display coordinates, whereas the other two rectangles are in
        // canvas points.
        Rect tiling, display, zoneArea;
    } cases[] = {
        // The width limits the scale (0.5); the margin shows as 4 canvas points on every side.
        {Rect(0, 0, 1440, 900),
         8,
         {720, 500},
         Rect(8, 8, 1424, 884),
         Rect(0, 25, 720, 450),
         Rect(4, 29, 712, 442)},
        // The height limits it; the layout's margin of 0 leaves the whole display to the zones.
        {Rect(100, 50, 1000, 500),
         0,
         {800, 145},
         Rect(100, 50, 1000, 500),
         Rect(255, 0, 290, 145),
         Rect(255, 0, 290, 145)},
        // A margin beyond half the display leaves 1 point of tiling area, drawn at least 1 × 1.
        {Rect(0, 0, 1440, 900),
         5000,
         {200, 145},
         Rect(719.5, 449.5, 1, 1),
         Rect(0, 10, 200, 125),
         Rect(99.5, 72, 1, 1)},
        // A negative margin counts as none.
        {Rect(0, 0, 400, 200),
         -20,
         {400, 200},
         Rect(0, 0, 400, 200),
         Rect(0, 0, 400, 200),
         Rect(0, 0, 400, 200)},
    };
    for (const auto& c : cases) {
        const CanvasGeometry geometry = canvasGeometry(c.usable, c.margin, c.canvas);
        expectRect(geometry.tiling, c.tiling);
        expectRect(geometry.display, c.display);
        expectRect(geometry.zoneArea, c.zoneArea);
    }
}

TEST(ZoneCanvasPresenter, OutlineShowsTheGapOnInnerEdgesAndTheRounding) {
    // An edge inside the tiling area gives up half the gap, and an edge on its border gives up
    // nothing. With 1000 points and a gap of 8, the left half ends at 500 − 4 = 496, which is the
    // fraction 0.496, and the right half starts at 504. The outline is again a fraction of the
    // tiling area, so the origin (10, 10) in the last case has no effect.
    const struct {
        Rect zone, tiling;
        double gap;
        Rect outline;
    } cases[] = {
        {Rect(0, 0, 0.5, 1), Rect(0, 0, 1000, 500), 8, Rect(0, 0, 0.496, 1)},
        {Rect(0.5, 0, 0.5, 1), Rect(0, 0, 1000, 500), 8, Rect(0.504, 0, 0.496, 1)},
        {Rect(0, 0, 1, 1), Rect(0, 0, 1000, 500), 8, Rect(0, 0, 1, 1)},
        // 495.5 points wide: the inner edge lands on a whole point.
        {Rect(0, 0, 0.5, 1), Rect(0, 0, 999, 500), 8, Rect(0, 0, 496.0 / 999, 1)},
        {Rect(0.25, 0.25, 0.5, 0.5), Rect(10, 10, 1000, 500), 0, Rect(0.25, 0.25, 0.5, 0.5)},
    };
    for (const auto& c : cases)
        expectRect(zoneOutline(c.zone, c.tiling, c.gap), c.outline);
}

TEST(ZoneCanvasPresenter, OverlapNeedsMoreThanTwoThousandthsInBothDirections) {
    // The tolerance applies to the width and the height of the shared part separately, so a long
    // but very thin strip does not count as an overlap.
    const struct {
        Rect a, b;
        bool overlapping;
    } cases[] = {
        {Rect(0, 0, 0.5, 1), Rect(0.5, 0, 0.5, 1), false},        // shared edge
        {Rect(0, 0, 0.002, 1), Rect(0, 0, 1, 1), false},          // 0.002 wide
        {Rect(0, 0, 1, 0.002), Rect(0, 0, 1, 1), false},          // 0.002 high
        {Rect(0, 0, 0.0021, 0.0021), Rect(0, 0, 1, 1), true},     // just above in both
        {Rect(0, 0, 0.0021, 0.002), Rect(0, 0, 1, 1), false},     // above in one only
        {Rect(0, 0, 0.6, 0.6), Rect(0.4, 0.4, 0.6, 0.6), true},   // plain overlap
        {Rect(0, 0, 0.25, 0.25), Rect(0.5, 0.5, 0.5, 0.5), false} // apart
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zonesOverlap(c.a, c.b), c.overlapping) << c.a.width() << " × " << c.a.height();
        // Swapping the zones must not change the answer, since the marking applies to both of
        // them.
        EXPECT_EQ(zonesOverlap(c.b, c.a), c.overlapping);
    }
}

TEST(ZoneCanvasPresenter, NumberOnlyInZonesWiderThan28AndHigherThan24) {
    // Both limits are exclusive, and plenty of room in one direction does not make up for too
    // little in the other.
    EXPECT_FALSE(showsNumber({28, 100}));
    EXPECT_FALSE(showsNumber({100, 24}));
    EXPECT_FALSE(showsNumber({1, 1}));
    EXPECT_TRUE(showsNumber({28.5, 24.5}));
}

// Two zones sharing the square from 0.5 to 0.6 in both directions. The trailing zeros leave no
// inset, so a frame is simply the fractions times the canvas: on 200 × 100 points the first zone
// measures 120 × 60.
CustomLayout twoZones() {
    return CustomLayout::make("Two", std::nullopt,
                              {Zone::make(Rect(0, 0, 0.6, 0.6)), Zone::make(Rect(0.5, 0.5, 0.5, 0.5))}, 0, 0);
}

TEST(ZoneCanvasPresenter, FiguresPutTheSelectedZoneInFrontAndFollowTheDraft) {
    const CustomLayout layout = twoZones();
    // The area and the canvas have the same proportions, so the scale is 0.2 and no empty bands
    // shift the frames.
    const CanvasGeometry geometry = canvasGeometry(Rect(0, 0, 1000, 500), 0, {200, 100});

    // With nothing selected the figures keep the layout's order, and numbers count from 1.
    const auto plain = zoneFigures(layout, geometry, std::nullopt, std::nullopt);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].number, 1);
    EXPECT_EQ(plain[1].number, 2);
    EXPECT_TRUE(plain[0].overlapping && plain[1].overlapping);
    expectRect(plain[0].frame, Rect(0, 0, 120, 60));

    // The first zone selected and dragged away: it comes to the front, and neither is orange any more.
    const auto dragged = zoneFigures(layout, geometry, layout.zones[0].id, Rect(0, 0, 0.4, 0.4));
    // The list runs from back to front, so the selected zone moves from index 0 to the end. Code
    // that needs a particular zone has to look for its id rather than its index in the layout.
    EXPECT_EQ(dragged[1].id, layout.zones[0].id);
    EXPECT_TRUE(dragged[1].selected);
    EXPECT_FALSE(dragged[0].selected);
    // The draft ends at 0.4 and the other zone starts at 0.5. The overlap is worked out from the
    // draft, not from the rectangle still stored in the layout.
    EXPECT_FALSE(dragged[0].overlapping || dragged[1].overlapping);
    expectRect(dragged[1].frame, Rect(0, 0, 80, 40));
    EXPECT_TRUE(dragged[1].labelled);

    // A zone smaller than the label needs has none, but keeps its handle.
    CustomLayout tiny = layout;
    // On this canvas the zone is 20 × 10 points, below both limits for a number.
    tiny.zones[1].rect = Rect(0.9, 0.9, 0.1, 0.1);
    const auto small = zoneFigures(tiny, geometry, std::nullopt, std::nullopt);
    EXPECT_FALSE(small[1].labelled);
    EXPECT_EQ(hitZone(small, {190, 90}), (ZoneHit{tiny.zones[1].id, true}));
}

TEST(ZoneCanvasPresenter, HitsTheFrontZoneAndItsHandleBeforeItsBody) {
    const CustomLayout layout = twoZones();
    const CanvasGeometry geometry = canvasGeometry(Rect(0, 0, 1000, 500), 0, {200, 100});
    const UUID first = layout.zones[0].id;
    const UUID second = layout.zones[1].id;

    // The second zone's frame is 100…200 × 50…100. Zones are tried from front to back, and each
    // one's handle before its own body. A handle of a zone further back therefore does not win
    // over the body of a zone in front.
    const auto plain = zoneFigures(layout, geometry, std::nullopt, std::nullopt);
    EXPECT_EQ(hitZone(plain, {110, 55}), (ZoneHit{second, false})); // the later zone is in front
    EXPECT_EQ(hitZone(plain, {10, 10}), (ZoneHit{first, false}));
    // The first zone's handle spans 102…118 × 42…58; where the second zone lies over it, the second wins.
    EXPECT_EQ(hitZone(plain, {110, 45}), (ZoneHit{first, true}));
    EXPECT_EQ(hitZone(plain, {110, 52}), (ZoneHit{second, false}));
    EXPECT_EQ(hitZone(plain, {190, 90}), (ZoneHit{second, true}));
    EXPECT_EQ(hitZone(plain, {150, 20}), std::nullopt);

    const auto selected = zoneFigures(layout, geometry, first, std::nullopt);
    // Now the first zone is in front. The point lies in the shared area but one point left of the
    // handle, which starts at 102, so it hits the body.
    EXPECT_EQ(hitZone(selected, {101, 55}), (ZoneHit{first, false}));
    EXPECT_EQ(hitZone(selected, {110, 52}), (ZoneHit{first, true}));
}

TEST(ZoneCanvasPresenter, DraftClampsAtTheEdgesAndTheMinimumSize) {
    const Size canvas{500, 250};
    const Rect zone(0.2, 0.2, 0.4, 0.4);
    // A translation is divided by the canvas size: 50 / 500 and 25 / 250 are both 0.1. Moving
    // keeps the size and stops where the far edge reaches 1, so y ends at 1 − 0.4 = 0.6. Resizing
    // keeps the origin, with sizes between 0.05 and 1 − 0.2 = 0.8.
    const struct {
        Size translation;
        bool resizing;
        Rect draft;
    } cases[] = {
        {{50, 25}, false, Rect(0.3, 0.3, 0.4, 0.4)},      {{-500, 0}, false, Rect(0, 0.2, 0.4, 0.4)},
        {{0, 500}, false, Rect(0.2, 0.6, 0.4, 0.4)},      {{50, 25}, true, Rect(0.2, 0.2, 0.5, 0.5)},
        {{-500, -500}, true, Rect(0.2, 0.2, 0.05, 0.05)}, {{5000, 5000}, true, Rect(0.2, 0.2, 0.8, 0.8)},
    };
    for (const auto& c : cases)
        expectRect(dragDraft(zone, c.translation, canvas, c.resizing), c.draft);
    // The two directions are not added up, or {1, 1} would already count. Exactly 2 points is
    // enough, whatever the sign.
    EXPECT_FALSE(gestureStarted({1, 1}));
    EXPECT_FALSE(gestureStarted({1.9, 0}));
    EXPECT_TRUE(gestureStarted({0, -2}));
}

TEST(ZoneCanvasPresenter, SteppersReadWholePercentAndStopAtTheEdges) {
    EXPECT_EQ(stepperLabel("X", Rect(0.25, 0, 0.5, 1), ZoneAxis::x), "X 25%");
    EXPECT_EQ(stepperLabel("Height", Rect(0.25, 0, 0.5, 1.0 / 3), ZoneAxis::height), "Height 33%");
    // Halves round away from zero on both sides: 12.5 reads 13 and −12.5 reads −13.
    const struct {
        double value;
        long percent;
    } readings[] = {{0.125, 13}, {0.375, 38}, {2.0 / 3, 67}, {0.004, 0}, {-0.125, -13}, {1, 100}};
    for (const auto& r : readings)
        EXPECT_EQ(percentOf(Rect(r.value, 0, 0.1, 0.1), ZoneAxis::x), r.percent) << r.value;

    // One click changes a value by 0.02. A step that would push the zone past an edge or below the
    // minimum size leaves the rectangle as it was.
    const struct {
        Rect zone;
        ZoneAxis axis;
        bool increment;
        Rect stepped;
    } steps[] = {
        {Rect(0.5, 0, 0.5, 1), ZoneAxis::x, true, Rect(0.5, 0, 0.5, 1)}, // touching the right edge
        {Rect(0.5, 0, 0.5, 1), ZoneAxis::x, false, Rect(0.48, 0, 0.5, 1)},
        {Rect(0.1, 0, 0.5, 0.5), ZoneAxis::y, false, Rect(0.1, 0, 0.5, 0.5)},
        {Rect(0.1, 0.1, 0.5, 0.5), ZoneAxis::y, true, Rect(0.1, 0.12, 0.5, 0.5)},
        {Rect(0.1, 0.1, 0.05, 0.5), ZoneAxis::width, false, Rect(0.1, 0.1, 0.05, 0.5)}, // at the minimum
        {Rect(0.1, 0.1, 0.5, 0.5), ZoneAxis::width, true, Rect(0.1, 0.1, 0.52, 0.5)},
        {Rect(0.1, 0.5, 0.5, 0.5), ZoneAxis::height, true, Rect(0.1, 0.5, 0.5, 0.5)},
        {Rect(0.1, 0.5, 0.5, 0.5), ZoneAxis::height, false, Rect(0.1, 0.5, 0.5, 0.48)},
    };
    for (const auto& s : steps)
        expectRect(stepZone(s.zone, s.axis, s.increment), s.stepped);
}

} // namespace
} // namespace quillmar
