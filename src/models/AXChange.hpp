#pragma once

// One accessibility notification as it leaves the accessibility service.

#include <cstdint>
#include <string>

namespace quillmar {

struct AXChange {
    // The process of the element that sent it; 0 when that could not be read.
    std::int32_t pid = 0;
    // For example "AXMoved" or "AXFocusedWindowChanged".
    std::string notification;

    friend bool operator==(const AXChange&, const AXChange&) = default;
};

} // namespace quillmar
