#pragma once

// The application's own appearance.

#include "models/RawEnum.hpp"

namespace quillmar {

enum class Appearance {
    system,
    light,
    dark,
};

template <>
struct RawEnumTraits<Appearance> {
    static constexpr std::array<std::string_view, 3> rawValues{"System", "Light", "Dark"};
};

} // namespace quillmar
