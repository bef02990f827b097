#pragma once

// The screens as the platform reports them. Frames lie in the platform's own screen space: origin at
// the bottom-left corner of the first screen, y growing upwards. Turning them into the global
// top-left space, choosing identifiers and ordering them is ScreenManager's work, not the backend's.

#include "models/Rect.hpp"
#include "models/UUID.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct ScreenDescription {
    // The display number of the screen's device description; none when it is missing or not a number.
    std::optional<std::uint32_t> displayNumber;
    std::string localizedName;
    Rect frame;
    // The frame without the menu bar, docks and panels.
    Rect visibleFrame;
    // Areas hidden by the hardware (a camera housing); zero where there are none.
    EdgeInsets safeAreaInsets;
};

using ScreenObserverToken = std::uint64_t;

class Screens {
public:
    virtual ~Screens() = default;

    // In the platform's order; the first is the screen that holds the menu bar. Main loop only.
    virtual std::vector<ScreenDescription> screens() = 0;
    // The stable identifier of a display, when the platform knows one.
    virtual std::optional<UUID> displayUUID(std::uint32_t displayNumber) = 0;

    // Called on the main loop whenever screens are added, removed, moved or change their frames.
    virtual ScreenObserverToken addParametersObserver(std::function<void()> changed) = 0;
    virtual void removeParametersObserver(ScreenObserverToken token) = 0;
};

} // namespace quillmar
