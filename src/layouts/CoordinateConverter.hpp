#pragma once

// Which display a rectangle belongs to, and rectangles as fractions of an area.

#include "models/DisplayInfo.hpp"
#include "models/Rect.hpp"

#include <optional>
#include <vector>

namespace quillmar::CoordinateConverter {

// The display whose bounds share the most area with `rect`; among equal shares the one whose
// centre is nearest, the earlier one on a tie. None only for an empty list.
std::optional<DisplayInfo> display(Rect rect, const std::vector<DisplayInfo>& displays);

// `rect` as fractions of `area`, not clamped; the zero rectangle when the area has no width or height.
Rect normalize(Rect rect, Rect area);

// The inverse: the rectangle that `fraction` covers of `area`, not clamped and not rounded.
Rect denormalize(Rect fraction, Rect area);

} // namespace quillmar::CoordinateConverter
