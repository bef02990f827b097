#pragma once

// The kinds of value that attributes hold: text, a flag, one element, a list of elements, and the
// two geometric value types (a point for "AXPosition", a size for "AXSize"). `std::monostate` is
// "no value".

#include "models/Rect.hpp"
#include "platform/AXElement.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillmar {

using AXValue =
    std::variant<std::monostate, std::string, bool, AXElement, std::vector<AXElement>, Point, Size>;

// The value if it is of kind T, else none: a value of another kind reads like a missing one.
template <typename T>
std::optional<T> valueAs(const AXValue& value) {
    if (const T* held = std::get_if<T>(&value))
        return *held;
    return std::nullopt;
}

} // namespace quillmar
