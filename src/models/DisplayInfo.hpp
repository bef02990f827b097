#pragma once

// One display. Equality covers every field so a moved screen or a changed usable rectangle
// makes a display list compare as changed.

#include "models/Rect.hpp"

#include <string>

namespace quillmar {

struct DisplayInfo {
    std::string id{};
    std::string name{};
    Rect bounds{};
    Rect usable{};
    bool isPrimary = false;

    friend bool operator==(const DisplayInfo&, const DisplayInfo&) = default;
};

} // namespace quillmar
