/*
 * Holds the arithmetic behind the zone preview, free of widgets. Stored zones are fractions of the
 * tiling area, which is the usable rectangle less the margin; canvasGeometry fits that area into
 * the canvas, and zoneFigures maps each zone through the gap into canvas coordinates. hitZone
 * reads the same figures in reverse, and dragDraft converts a pointer movement back to fractions.
 * Drags and stepper changes both end in ZoneGeometry::adjust.
 */
#include "views/settings/ZoneCanvasPresenter.hpp"

#include "layouts/CoordinateConverter.hpp"
#include "layouts/Geometry.hpp"
#include "layouts/ZoneGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace quillmar {

namespace {

// A fraction of the tiling area, like stepSize; the handle sizes and gestureDistance are in canvas
// units.
constexpr double overlapThreshold = 0.002;
constexpr double handleSide = 16;
constexpr double handleInset = 2;
constexpr double gestureDistance = 2;
constexpr double stepSize = 0.02;

// `size` centred in a canvas of `canvas`.
Rect centred(Size size, Size canvas) {
    return Rect((canvas.width - size.width) / 2, (canvas.height - size.height) / 2, size.width, size.height);
}

double axisValue(Rect rect, ZoneAxis axis) {
    switch (axis) {
    case ZoneAxis::x:
        return rect.minX();
    case ZoneAxis::y:
        return rect.minY();
    case ZoneAxis::width:
        return rect.width();
    case ZoneAxis::height:
        return rect.height();
    }
    return 0;
}

} // namespace

// A named display that is not in the list falls through to the active one, and with neither the
// preview assumes 1440 by 900.
Rect previewUsable(const std::optional<std::string>& display, const std::vector<DisplayInfo>& displays,
                   const std::optional<DisplayInfo>& active) {
    if (display) {
        const auto found = std::find_if(displays.begin(), displays.end(),
                                        [&](const DisplayInfo& info) { return info.id == *display; });
        if (found != displays.end())
            return found->usable;
    }
    if (active)
        return active->usable;
    return Rect(0, 0, 1440, 900);
}

// `tiling` stays in display coordinates while the other two rectangles are in canvas coordinates.
// A 1440 by 900 display in a 290 by 145 canvas is limited by height: the scale is about 0.161,
// giving 232 by 145 with 29 free on either side.
CanvasGeometry canvasGeometry(Rect usable, double margin, Size canvas) {
    const Rect tiling = Geometry::inset(usable, margin);
    // A display without area previews as the smallest mark rather than an infinite scale.
    const double scale = usable.width() > 0 && usable.height() > 0
                             ? std::min(canvas.width / usable.width(), canvas.height / usable.height())
                             : 0;
    const Size display{std::max(usable.width() * scale, 1.0), std::max(usable.height() * scale, 1.0)};
    const Size zones{std::max(tiling.width() * scale, 1.0), std::max(tiling.height() * scale, 1.0)};
    return {tiling, centred(display, canvas), centred(zones, canvas)};
}

// Goes through display coordinates because the gap is a distance there, then returns to fractions
// so the caller can scale the result to the canvas.
Rect zoneOutline(Rect shown, Rect tiling, double gap) {
    return CoordinateConverter::normalize(Geometry::cell(shown, tiling, gap), tiling);
}

// Both sides must exceed the threshold. Zones meeting with a 0.001 wide sliver in common count as
// neighbours, while 0.01 by 0.5 counts as an overlap.
bool zonesOverlap(Rect a, Rect b) {
    const Rect common = a.intersection(b);
    return !common.isEmpty() && common.width() > overlapThreshold && common.height() > overlapThreshold;
}

bool showsNumber(Size drawn) {
    return drawn.width > 28 && drawn.height > 24;
}

// A frame ending at (100, 80) gets a handle from (82, 62) to (98, 78). In a frame narrower or
// lower than 18 the handle sticks out past the left or top edge.
Rect resizeHandle(Rect frame) {
    return Rect(frame.maxX() - handleInset - handleSide, frame.maxY() - handleInset - handleSide, handleSide,
                handleSide);
}

std::vector<ZoneFigure> zoneFigures(const CustomLayout& layout, const CanvasGeometry& geometry,
                                    const std::optional<UUID>& zoneID, const std::optional<Rect>& draft) {
    // Holds the draft in place of the selected zone's stored rectangle, so overlap marks follow a
    // drag for both zones involved.
    std::vector<Rect> shown;
    shown.reserve(layout.zones.size());
    for (const Zone& zone : layout.zones)
        shown.push_back(draft && zoneID == zone.id ? *draft : zone.rect);

    const Rect area = geometry.zoneArea;
    std::vector<ZoneFigure> figures;
    figures.reserve(layout.zones.size());
    for (std::size_t i = 0; i < layout.zones.size(); ++i) {
        const Zone& zone = layout.zones[i];
        const Rect outline = zoneOutline(shown[i], geometry.tiling, layout.gap);
        // At least 1 unit each way, so a zone the gap has used up can still be seen.
        const Size drawn{std::max(outline.width() * area.width(), 1.0),
                         std::max(outline.height() * area.height(), 1.0)};
        ZoneFigure figure{zone.id, static_cast<int>(i) + 1,
                          Rect(area.minX() + outline.minX() * area.width(),
                               area.minY() + outline.minY() * area.height(), drawn.width, drawn.height)};
        // Stops at the first overlap found. Compares the zones without the gap, which would
        // otherwise hide a small overlap.
        for (std::size_t j = 0; j < layout.zones.size() && !figure.overlapping; ++j)
            figure.overlapping = layout.zones[j].id != zone.id && zonesOverlap(shown[i], shown[j]);
        figure.selected = zoneID == zone.id;
        figure.labelled = showsNumber(drawn);
        figures.push_back(figure);
    }
    // Moves the selected zone to the end, in front, and keeps the others in list order: with zone
    // 2 of 3 selected, the order is 1, 3, 2.
    std::stable_partition(figures.begin(), figures.end(), [](const ZoneFigure& f) { return !f.selected; });
    return figures;
}

// Searches front to back and tests the handle before the body, as the two share the corner. A
// front zone's body still wins over the handle of a zone behind it.
std::optional<ZoneHit> hitZone(const std::vector<ZoneFigure>& backToFront, Point point) {
    for (auto figure = backToFront.rbegin(); figure != backToFront.rend(); ++figure) {
        if (resizeHandle(figure->frame).contains(point))
            return ZoneHit{figure->id, true};
        if (figure->frame.contains(point))
            return ZoneHit{figure->id, false};
    }
    return std::nullopt;
}

bool gestureStarted(Size translation) {
    return std::hypot(translation.width, translation.height) >= gestureDistance;
}

// Moving 58 units right over an area 232 wide gives a shift of 0.25. canvasGeometry keeps both
// sides of the area at 1 or more, so the division is defined.
Rect dragDraft(Rect stored, Size translation, Size canvas, bool resizing) {
    return ZoneGeometry::adjust(
        stored, {translation.width / canvas.width, translation.height / canvas.height}, resizing);
}

// Rounds halves away from zero, so 0.125 reads as 13; a value that is not finite or is too large
// reads as 0.
long percentOf(Rect rect, ZoneAxis axis) {
    const double percent = axisValue(rect, axis) * 100;
    // std::lround is undefined outside the range of long; a stored zone is a fraction, so this only
    // guards a corrupt value.
    return std::isfinite(percent) && std::fabs(percent) < 1e15 ? std::lround(percent) : 0;
}

std::string stepperLabel(std::string_view title, Rect rect, ZoneAxis axis) {
    return std::string(title) + " " + std::to_string(percentOf(rect, axis)) + "%";
}

// Raising x passes (0.02, 0) as a move; lowering height passes (0, -0.02) as a resize.
Rect stepZone(Rect rect, ZoneAxis axis, bool increment) {
    const double step = increment ? stepSize : -stepSize;
    const bool horizontal = axis == ZoneAxis::x || axis == ZoneAxis::width;
    const bool resizing = axis == ZoneAxis::width || axis == ZoneAxis::height;
    return ZoneGeometry::adjust(rect, horizontal ? Size{step, 0} : Size{0, step}, resizing);
}

} // namespace quillmar
