/*
 * Turns a target frame and the preferences into a look for the panel, with the frame mirrored from
 * the global space into the platform's.
 */
#include "services/SnapOverlay.hpp"

#include "services/ScreenSpace.hpp"

#include <algorithm>

namespace quillmar {

OverlayTint overlayTint(const std::string& name) {
    if (name == "Blue")
        return OverlayTint::blue;
    if (name == "Mint")
        return OverlayTint::mint;
    if (name == "Purple")
        return OverlayTint::purple;
    return OverlayTint::accent;
}

// An opacity of 1.7 becomes 1 and -0.2 becomes 0; NaN fails the comparison and gives 0 too.
SnapOverlayLook overlayLook(Rect frame, const Preferences& preferences, double top) {
    // The preferences record limits no value; a view must not be handed an opacity it cannot draw.
    const double opacity = preferences.opacity >= 0 ? std::min(preferences.opacity, 1.0) : 0;
    return SnapOverlayLook{ScreenSpace::mirrored(frame, top), overlayTint(preferences.overlayTint), opacity,
                           preferences.animate};
}

void SnapOverlay::show(Rect frame, const Preferences& preferences) {
    panel_.show(overlayLook(frame, preferences, ScreenSpace::firstScreenTop(screens_)));
    // Stays set after a hide, so repeated hides still reach the panel.
    hasPanel_ = true;
}

void SnapOverlay::hide() {
    if (hasPanel_)
        panel_.hide();
}

} // namespace quillmar
