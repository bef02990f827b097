#pragma once

// Where one placed window really ended up.

#include "models/Rect.hpp"
#include "models/WindowID.hpp"

namespace quillmar {

struct FrameResult {
    WindowID id{};
    Rect before{}; // read before anything was written
    Rect after{};  // the last frame that could be read
    bool reachedTarget = false;

    friend bool operator==(const FrameResult&, const FrameResult&) = default;
};

} // namespace quillmar
