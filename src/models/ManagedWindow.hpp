#pragma once

// A snapshot of one manageable window of another application. It has no equality: snapshots are
// matched by `id`.

#include "models/Rect.hpp"
#include "models/WindowID.hpp"

#include <optional>
#include <string>

namespace quillmar {

struct ManagedWindow {
    WindowID id{};
    std::string application{};
    std::string bundle{};
    std::string title{};
    std::optional<std::string> identifier{}; // absent rather than empty
    Rect frame{};
    std::optional<std::string> display{}; // none when there were no displays
    bool minimized = false;
    bool resizable = false;
    bool movable = false;
    bool fullScreen = false;

    // Whether commands, groups and workspace restore may act on the window.
    bool isEligible() const { return !minimized && !fullScreen && movable; }
};

} // namespace quillmar
