#pragma once

// Translation of the X pointer and keyboard state into the platform's terms: modifier masks into the
// event flag space, button masks into pressed-button bits, XInput button numbers into event types, and
// root coordinates into the two spaces of the layer. Pure, so the tables are tested without a server.

#include "models/Rect.hpp"
#include "platform/EventMonitors.hpp"

#include <cstdint>
#include <optional>

namespace quillmar::X11Input {

// A core modifier and button state (KeyButMask): Shift, Lock, Control, Mod1 (Alt: option) and Mod4
// (Super: command) in the event flag space.
std::uint64_t eventFlags(std::uint16_t state);

// Button1, Button3 and Button2 of a core state as the left, right and middle bits of Pointer.hpp.
std::uint32_t pressedButtons(std::uint16_t state);

// What a button press or release is: 1 the left, 3 the right, 2 and 8 up the other buttons, 4 to 7
// the scroll wheel's steps (a press; their releases are no event).
std::optional<EventType> buttonEvent(std::uint32_t button, bool pressed);

// Buttons held during a motion, as a set of X button numbers 1 to 31 (bit n for button n).
using HeldButtons = std::uint32_t;
HeldButtons heldFromState(std::uint16_t state);
// A motion with these buttons held: dragged by the left first, then the right, then any other.
EventType motionEvent(HeldButtons held);

// A point of the root (y down) in the global space: origin at the primary's top-left corner.
Point global(Point root, Rect primary);
// A point of the root in the platform's screen space: origin at the primary's bottom-left, y up.
Point flipped(Point root, Rect primary);

} // namespace quillmar::X11Input
