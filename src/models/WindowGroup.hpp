#pragma once

// A live group of windows: a stack, a cascade or the live form of a named group. Never stored
// and without equality: groups are matched by `id`.

#include "models/Rect.hpp"
#include "models/UUID.hpp"
#include "models/WindowID.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillmar {

struct WindowGroup {
    UUID id{};
    std::string name{}; // "Stack" and "Cascade" identify stacking groups: never localized here
    std::vector<WindowID> members{};
    std::unordered_map<WindowID, Rect> originalFrames{}; // frames from before the group first moved them
    std::int64_t index = 0;
};

} // namespace quillmar
