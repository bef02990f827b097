#pragma once

// Where windows were before this program moved them, for undo and "Restore". Lives for one run only:
// window ids are not stable across runs.

#include "models/Rect.hpp"
#include "models/WindowID.hpp"

#include <unordered_map>
#include <unordered_set>

namespace quillmar {

struct FrameHistory {
    // The frame before the first recorded placement that moved the window (or before the drag that led
    // to it). Written only when absent.
    std::unordered_map<WindowID, Rect> original;
    // The frame before the most recent recorded placement.
    std::unordered_map<WindowID, Rect> previous;

    // Forgets every window that is not in `windows`.
    void retain(const std::unordered_set<WindowID>& windows);
};

} // namespace quillmar
