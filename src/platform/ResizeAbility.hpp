#pragma once

// Whether a window's size may be written, from what its window manager and the window itself tell.
// Some managers (MATE's) withdraw resizing only while they hold a window maximized or tiled; placing a
// window releases that state first, so such a withdrawal says nothing of the window. What still holds
// once it is released counts: a window whose own smallest and largest sizes are one, or that its
// manager keeps from resizing in any other state.

namespace quillmar {

struct ResizeAbility {
    // The manager's allowed actions include resizing now.
    bool managerAllows = true;
    // The manager holds the window maximized or tiled, a state that placing the window releases.
    bool releasedOnPlacing = false;
    // The window's minimum size equals its maximum.
    bool fixedSize = false;
};

constexpr bool sizeSettable(const ResizeAbility& ability) {
    return !ability.fixedSize && (ability.managerAllows || ability.releasedOnPlacing);
}

} // namespace quillmar
