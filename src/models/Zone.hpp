#pragma once

// One zone of a custom layout, as fractions of the tiling area (origin top-left, y downwards).

#include "models/Rect.hpp"
#include "models/UUID.hpp"

namespace quillmar {

struct Zone {
    UUID id = UUID::random();
    Rect rect{};

    // A zone with a new id.
    static Zone make(Rect rect) { return Zone{UUID::random(), rect}; }

    friend bool operator==(const Zone&, const Zone&) = default;
};

} // namespace quillmar
