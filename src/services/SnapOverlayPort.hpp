#pragma once

// The panel that shows where a dragged window will land, as the drag-to-snap logic drives it. The
// logic (SnapOverlay) decides the frame, tint, fill and fade; a view only draws what it is told.
//
// What an implementation must do:
// - keep one panel, made on the first show and kept afterwards;
// - show: place the panel over `frame`, given in the platform's screen space (origin at the bottom-left
//   corner of the first screen, y upwards, the space of Screens), draw a rounded rectangle of the
//   SnapOverlayShape measures inset from the panel's edges, filled with the tint at `fillOpacity` and
//   bordered inside its outline in the tint at the border opacity; with `fadeIn`, start fully
//   transparent and reach full opacity over `fadeDuration`, restarting from transparent when a fade
//   still runs, else appear at full opacity at once; bring the panel to the front without activating
//   this program;
// - hide: take the panel off the screen and leave it fully transparent;
// - never take the mouse or the keyboard focus (the drag underneath goes on), never appear in task
//   lists, and stay above other windows on every desktop;
// - where windows cannot blend (X11 without a compositing manager), draw the border only and skip
//   the fade.

#include "models/Rect.hpp"
#include "runtime/Loop.hpp"

#include <chrono>

namespace quillmar {

// The tints a user can pick; every other stored name means the desktop's accent colour.
enum class OverlayTint {
    accent,
    blue,
    mint,
    purple,
};

// The fixed measures of the overlay's shape, in points, and of its fade.
namespace SnapOverlayShape {
inline constexpr double cornerRadius = 12;
inline constexpr double borderWidth = 2;
inline constexpr double borderOpacity = 0.85;
// Between the panel's edges and the shape.
inline constexpr double inset = 1;
inline constexpr Duration fadeDuration = std::chrono::milliseconds(120);
} // namespace SnapOverlayShape

struct SnapOverlayLook {
    // The platform's screen space.
    Rect frame;
    OverlayTint tint = OverlayTint::accent;
    // Of the fill, 0 to 1.
    double fillOpacity = 0;
    bool fadeIn = false;

    friend bool operator==(const SnapOverlayLook&, const SnapOverlayLook&) = default;
};

class SnapOverlayPort {
public:
    virtual ~SnapOverlayPort() = default;

    virtual void show(const SnapOverlayLook& look) = 0;
    virtual void hide() = 0;
};

} // namespace quillmar
