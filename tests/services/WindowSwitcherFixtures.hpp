#pragma once

// Screens for the switcher's tests, in the platform's bottom-left space.

#include "platform/Screens.hpp"

namespace quillmar::testing {

inline ScreenDescription screen(Rect frame, Rect visibleFrame) {
    ScreenDescription description;
    description.displayNumber = 1;
    description.frame = frame;
    description.visibleFrame = visibleFrame;
    return description;
}

} // namespace quillmar::testing
