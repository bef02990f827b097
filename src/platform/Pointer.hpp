#pragma once

// The mouse pointer and the keyboard modifiers as they are now, read synchronously.
//
// What an implementation must do:
// - location: the pointer in the platform's screen space, the space of Screens (origin at the
//   bottom-left corner of the first screen, y growing upwards), so it flips with the screens'
//   frames (X11: the root pointer position with y turned over against the first screen's height);
// - pressedButtons: one bit per held mouse button, bit 0 the left (primary) button, bit 1 the right,
//   bit 2 the middle one (X11: Button1Mask, Button3Mask, Button2Mask of the pointer query);
// - modifierFlags: the held modifiers in the event flag space of EventMonitors.hpp (shift 0x20000,
//   control 0x40000, option 0x80000, command 0x100000; X11: Super/Mod4 → command, Alt/Mod1 →
//   option), so they compare directly with the flags of monitored events.
// Each call answers the state at the moment of the call; none blocks on another client.

#include "models/Rect.hpp"

#include <cstdint>

namespace quillmar {

namespace MouseButton {
inline constexpr std::uint32_t left = 1u << 0;
inline constexpr std::uint32_t right = 1u << 1;
inline constexpr std::uint32_t middle = 1u << 2;
} // namespace MouseButton

class Pointer {
public:
    virtual ~Pointer() = default;

    virtual Point location() = 0;
    virtual std::uint32_t pressedButtons() = 0;
    virtual std::uint32_t modifierFlags() = 0;
};

} // namespace quillmar
