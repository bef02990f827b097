#pragma once

// The zone canvas's rules, without drawing: which display it previews, where that display and the zone
// area sit in the canvas, where and how each zone is drawn, which zone a point hits, what a drag makes
// of a zone, and what the steppers show and do. Zones are fractions of the tiling area; canvas
// rectangles are in the canvas's own points.

#include "models/CustomLayout.hpp"
#include "models/DisplayInfo.hpp"
#include "models/Rect.hpp"
#include "models/UUID.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

// The usable rectangle to preview: the layout's display while it is connected, else the active display,
// else a 1440 × 900 area at the origin.
Rect previewUsable(const std::optional<std::string>& display, const std::vector<DisplayInfo>& displays,
                   const std::optional<DisplayInfo>& active);

struct CanvasGeometry {
    Rect tiling;   // the usable rectangle inset by the layout's margin, in display points
    Rect display;  // the display preview, centred in the canvas
    Rect zoneArea; // where the tiling area falls, centred in the canvas; at least 1 × 1
};

CanvasGeometry canvasGeometry(Rect usable, double margin, Size canvas);

// What a window placed in the zone would get, as fractions of the tiling area: the gap on inner edges
// and the rounding to whole points show in the preview.
Rect zoneOutline(Rect shown, Rect tiling, double gap);

// More than 0.002 in both directions, strictly: touching zones and hairline overlaps do not count.
bool zonesOverlap(Rect a, Rect b);

// The number fits only in a zone drawn wider than 28 and higher than 24 points.
bool showsNumber(Size drawn);

// The 16-point resize box, 2 points in from the zone's bottom-right corner.
Rect resizeHandle(Rect frame);

struct ZoneFigure {
    UUID id;
    int number = 0; // position in the layout, from 1
    Rect frame;     // in the canvas
    bool overlapping = false;
    bool selected = false;
    bool labelled = false;
};

// Every zone as drawn, back to front: list order, with the selected zone in front of all others.
// `draft` replaces the selected zone's rectangle while a gesture lasts.
std::vector<ZoneFigure> zoneFigures(const CustomLayout& layout, const CanvasGeometry& geometry,
                                    const std::optional<UUID>& zoneID, const std::optional<Rect>& draft);

struct ZoneHit {
    UUID id;
    bool handle = false; // the resize box, which wins over its zone's body

    friend bool operator==(const ZoneHit&, const ZoneHit&) = default;
};

// The front-most zone under the point, none over empty canvas.
std::optional<ZoneHit> hitZone(const std::vector<ZoneFigure>& backToFront, Point point);

// A press becomes a gesture once the pointer has moved 2 points.
bool gestureStarted(Size translation);

// The zone's rectangle after a gesture's total translation over a zone area of `canvas` points.
Rect dragDraft(Rect stored, Size translation, Size canvas, bool resizing);

enum class ZoneAxis { x, y, width, height };

// The axis's value in whole percent, rounded half away from zero.
long percentOf(Rect rect, ZoneAxis axis);
// "X 25%": the localized title, a space, the percentage.
std::string stepperLabel(std::string_view title, Rect rect, ZoneAxis axis);
// One click: 2 % of the tiling area, moving for x and y, resizing for width and height.
Rect stepZone(Rect rect, ZoneAxis axis, bool increment);

} // namespace quillmar
