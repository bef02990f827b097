#pragma once

// The window server's own list of windows, front to back, as raw entries. Every key of an entry may
// be missing (or be of another kind, which reads as missing here); the rules for skipping and
// defaulting live in WindowServer, not in the backends.

#include "models/Rect.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

struct WindowListEntry {
    std::optional<double> alpha;
    std::optional<std::int64_t> number;
    std::optional<std::int64_t> ownerPID;
    // In the global top-left space, y downwards.
    std::optional<Rect> bounds;
    std::optional<std::int64_t> layer;
    // Other processes' titles are withheld without the screen-recording permission.
    std::optional<std::string> name;
    std::optional<bool> isOnscreen;

    friend bool operator==(const WindowListEntry&, const WindowListEntry&) = default;
};

namespace WindowListOption {
inline constexpr std::uint32_t all = 0;
inline constexpr std::uint32_t onScreenOnly = 1;
inline constexpr std::uint32_t excludeDesktopElements = 16;
} // namespace WindowListOption

class WindowList {
public:
    virtual ~WindowList() = default;

    // A fresh list on every call, front to back; none when the window server gives no answer.
    virtual std::optional<std::vector<WindowListEntry>> copyWindowInfo(std::uint32_t options) = 0;
};

} // namespace quillmar
