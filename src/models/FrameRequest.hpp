#pragma once

// One window to be placed.

#include "models/Rect.hpp"
#include "models/WindowID.hpp"

#include <optional>

namespace quillmar {

struct FrameRequest {
    WindowID id{};
    Rect target{};
    // Where to anchor a window that does not take the requested size; usually the display's usable rectangle.
    std::optional<Rect> usable{};
    bool resize = true; // false: keep the window's size and only move it to the target's origin

    friend bool operator==(const FrameRequest&, const FrameRequest&) = default;
};

} // namespace quillmar
