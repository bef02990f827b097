#pragma once

// The saved identification of one window. Frames compare exactly: live windows are found by the
// workspace matcher, never by this equality.

#include "models/Rect.hpp"

#include <optional>
#include <string>

namespace quillmar {

struct WindowAssignment {
    std::string bundle{};
    std::string title{};
    std::optional<std::string> identifier{};
    std::string display{};
    Rect frame{}; // fractions of the display's usable rectangle

    friend bool operator==(const WindowAssignment&, const WindowAssignment&) = default;
};

} // namespace quillmar
