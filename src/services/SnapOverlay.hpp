#pragma once

// The snap overlay of one drag monitor: it turns a target frame and the preferences into what the
// panel shows, and hides the panel only once there is one.

#include "models/Preferences.hpp"
#include "models/Rect.hpp"
#include "platform/Screens.hpp"
#include "services/SnapOverlayPort.hpp"

#include <string>

namespace quillmar {

// The tint a stored name selects: only the exact names "Blue", "Mint" and "Purple" pick those colours.
OverlayTint overlayTint(const std::string& name);

// What the panel shows for `frame` (global space) with these preferences, the first screen's top at `top`.
SnapOverlayLook overlayLook(Rect frame, const Preferences& preferences, double top);

class SnapOverlay {
public:
    SnapOverlay(SnapOverlayPort& panel, Screens& screens) : panel_(panel), screens_(screens) {}

    // `frame` in the global space.
    void show(Rect frame, const Preferences& preferences);
    // Before the first show there is no panel to hide.
    void hide();

private:
    SnapOverlayPort& panel_;
    Screens& screens_;
    bool hasPanel_ = false;
};

} // namespace quillmar
