#pragma once

// A simulated pointer and keyboard: tests set where the pointer is and what is held.

#include "platform/Pointer.hpp"

namespace quillmar {

class SimPointer final : public Pointer {
public:
    Point location() override { return position; }
    std::uint32_t pressedButtons() override { return buttons; }
    std::uint32_t modifierFlags() override { return modifiers; }

    // In the platform's bottom-left screen space.
    Point position{};
    std::uint32_t buttons = 0;
    std::uint32_t modifiers = 0;
};

} // namespace quillmar
