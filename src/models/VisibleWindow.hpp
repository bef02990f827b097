#pragma once

// One entry of the window server's own window list.

#include "models/Rect.hpp"

#include <cstdint>
#include <string>

namespace quillmar::WindowServer {

struct VisibleWindow {
    std::uint32_t id = 0; // the window server's window number
    std::int32_t pid = 0;
    Rect frame{};           // global space, like accessibility frames, so the two compare directly
    std::int64_t layer = 0; // 0 for ordinary application windows
    std::string title{};    // empty when the list withholds it
    bool onScreen = false;

    friend bool operator==(const VisibleWindow&, const VisibleWindow&) = default;
};

} // namespace quillmar::WindowServer
