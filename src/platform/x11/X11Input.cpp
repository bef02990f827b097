/*
 * Converts X button states, button numbers and root points into the platform's bits, event types
 * and coordinates, keeping no state of its own. heldFromState gives the set of held buttons to
 * start from; a caller keeps that set current and passes it to motionEvent to tell a drag from a
 * move.
 */
#include "platform/x11/X11Input.hpp"

#include "platform/Pointer.hpp"
#include "platform/x11/X11KeyCodes.hpp"

#include <xcb/xcb.h>

namespace quillmar::X11Input {

namespace {

constexpr std::uint32_t bit(std::uint32_t button) {
    return 1u << button;
}

} // namespace

std::uint64_t eventFlags(std::uint16_t state) {
    // Relies on the default modifier bits, so a server that binds Alt or Super elsewhere is not
    // taken into account.
    return eventFlagsFor(state, X11ModifierBits{});
}

std::uint32_t pressedButtons(std::uint16_t state) {
    std::uint32_t buttons = 0;
    if (state & XCB_BUTTON_MASK_1)
        buttons |= MouseButton::left;
    if (state & XCB_BUTTON_MASK_3)
        buttons |= MouseButton::right;
    if (state & XCB_BUTTON_MASK_2)
        buttons |= MouseButton::middle;
    return buttons;
}

std::optional<EventType> buttonEvent(std::uint32_t button, bool pressed) {
    switch (button) {
    case 0:
        return std::nullopt;
    case 1:
        return pressed ? EventType::leftMouseDown : EventType::leftMouseUp;
    case 3:
        return pressed ? EventType::rightMouseDown : EventType::rightMouseUp;
    case 4:
    case 5:
    case 6:
    case 7:
        // A wheel step arrives as a press and a release; counting both would scroll twice.
        if (pressed)
            return EventType::scrollWheel;
        return std::nullopt;
    default:
        return pressed ? EventType::otherMouseDown : EventType::otherMouseUp;
    }
}

HeldButtons heldFromState(std::uint16_t state) {
    HeldButtons held = 0;
    // A core state has no bits for buttons above 5, so a side button already down does not show
    // here.
    if (state & XCB_BUTTON_MASK_1)
        held |= bit(1);
    if (state & XCB_BUTTON_MASK_2)
        held |= bit(2);
    if (state & XCB_BUTTON_MASK_3)
        held |= bit(3);
    return held;
}

EventType motionEvent(HeldButtons held) {
    // The wheel's steps are never held.
    held &= ~(bit(4) | bit(5) | bit(6) | bit(7));
    if (held & bit(1))
        return EventType::leftMouseDragged;
    if (held & bit(3))
        return EventType::rightMouseDragged;
    if (held != 0)
        return EventType::otherMouseDragged;
    return EventType::mouseMoved;
}

Point global(Point root, Rect primary) {
    return Point{root.x - primary.minX(), root.y - primary.minY()};
}

Point flipped(Point root, Rect primary) {
    // With a primary whose minX is 1920 and maxY is 1080, root (2000, 100) becomes (80, 980).
    return Point{root.x - primary.minX(), primary.maxY() - root.y};
}

} // namespace quillmar::X11Input
