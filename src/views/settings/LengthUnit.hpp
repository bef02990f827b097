#pragma once

// The unit the settings show lengths in: on this desktop every frame, gap and distance is in pixels.

#include <string_view>

namespace quillmar {

inline constexpr std::string_view lengthUnit = "px";

} // namespace quillmar
