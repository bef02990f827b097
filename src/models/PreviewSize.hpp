#pragma once

// The size of the hover preview of a stacked window.

#include "models/RawEnum.hpp"

namespace quillmar {

enum class PreviewSize {
    small,
    medium,
    large,
};

template <>
struct RawEnumTraits<PreviewSize> {
    static constexpr std::array<std::string_view, 3> rawValues{"Small", "Medium", "Large"};
};

} // namespace quillmar
