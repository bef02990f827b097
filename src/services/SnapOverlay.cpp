#include "services/SnapOverlay.hpp"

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

double firstScreenTop(Screens& screens) {
    const auto list = screens.screens();
    return list.empty() ? 0 : list.front().frame.maxY();
}

Rect toScreenSpace(Rect global, double top) {
    return Rect(global.minX(), top - global.maxY(), global.width(), global.height());
}

Point toGlobalSpace(Point screen, double top) {
    return Point{screen.x, top - screen.y};
}

SnapOverlayLook overlayLook(Rect frame, const Preferences& preferences, double top) {
    // The preferences record limits no value; a view must not be handed an opacity it cannot draw.
    const double opacity = preferences.opacity >= 0 ? std::min(preferences.opacity, 1.0) : 0;
    return SnapOverlayLook{toScreenSpace(frame, top), overlayTint(preferences.overlayTint), opacity,
                           preferences.animate};
}

void SnapOverlay::show(Rect frame, const Preferences& preferences) {
    panel_.show(overlayLook(frame, preferences, firstScreenTop(screens_)));
    hasPanel_ = true;
}

void SnapOverlay::hide() {
    if (hasPanel_)
        panel_.hide();
}

} // namespace quillmar
