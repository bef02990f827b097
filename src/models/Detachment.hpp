#pragma once

// Where a window's display went away: that display's id and the window's frame as fractions of the
// display's usable rectangle, so the window can go back to the same place when the display returns.

#include "models/Rect.hpp"

#include <string>

namespace quillmar {

struct Detachment {
    std::string display{};
    Rect relative{};

    friend bool operator==(const Detachment&, const Detachment&) = default;
};

} // namespace quillmar
