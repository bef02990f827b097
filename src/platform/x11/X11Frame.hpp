#pragma once

// Outer frames: what a window occupies on screen, decorations included, is the client's rectangle in
// root coordinates grown by the window manager's `_NET_FRAME_EXTENTS`. The extents change with the
// window's state (a maximized or full-screen window has thinner or no borders), so they are read
// together with the geometry every time, never remembered.

#include "models/Rect.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillmar {

struct FrameExtents {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;

    friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// The extents a `_NET_FRAME_EXTENTS` property gives (left, right, top, bottom), or none when they
// cannot be a frame's: a value that is negative as the signed number a careless client meant, or
// wider than the screen. Such a window is taken as undecorated rather than placed by nonsense.
std::optional<FrameExtents> frameExtentsFrom(const std::vector<std::uint32_t>& values, const Size& screen);

Rect outerFrame(const Rect& client, const FrameExtents& extents);

// The client size that gives an outer frame of `outer`; at least one pixel each way, since X has no
// empty windows.
Size clientSizeFor(const Size& outer, const FrameExtents& extents);

} // namespace quillmar
