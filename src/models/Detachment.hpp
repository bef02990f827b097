#pragma once

// Where a window's display went away: that display's id and the window's frame as fractions of the
// display's usable rectangle, so the window can go back to the same place when the display returns.

#include "models/Rect.hpp"

#include <string>

namespace quillmar {

struct Detachment {
    std::string display{};
    Rect relative{};
    // Other displays show the gone display's whole place (it was replaced, split or joined): the window
    // lives there as any other, and only goes back should its own display return. Otherwise it waits,
    // left out of tiling and rules.
    bool covered = false;

    // The window waits for its display and is left alone meanwhile.
    bool waiting() const { return !covered; }

    friend bool operator==(const Detachment&, const Detachment&) = default;
};

} // namespace quillmar
