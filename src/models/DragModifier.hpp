#pragma once

// The modifier key that must be held for drag-to-snap to act.

#include "models/RawEnum.hpp"

namespace quillmar {

enum class DragModifier {
    none,
    option,
    control,
    shift,
    command,
};

template <>
struct RawEnumTraits<DragModifier> {
    static constexpr std::array<std::string_view, 5> rawValues{"None", "Option", "Control", "Shift",
                                                               "Command"};
};

} // namespace quillmar
