#pragma once

// The sizes a window can take, as far as the platform knows them, in the units of "AXSize": its
// smallest and largest size and the steps it grows by. An absent bound or a step of 0 limits nothing.

#include "models/Rect.hpp"

#include <optional>

namespace quillmar {

struct AXSizeConstraints {
    std::optional<Size> minimum{};
    std::optional<Size> maximum{};
    Size increment{};

    friend bool operator==(const AXSizeConstraints&, const AXSizeConstraints&) = default;
};

} // namespace quillmar
