#pragma once

// Screens from RandR monitors, primary first, in the platform's screen space (origin at the primary's
// bottom-left corner, y up). Usable areas are the monitors less the strut bands their docks declare
// (not the monitors the docks are drawn on); there are no safe-area insets on X. The display number is the
// monitor's name atom, 0 for the whole root when there are no monitors.

#include "platform/Screens.hpp"
#include "platform/x11/X11Desktop.hpp"

#include <set>

namespace quillmar {

class X11Screens final : public Screens {
public:
    explicit X11Screens(X11Desktop& desktop) : desktop_(desktop) {}
    ~X11Screens() override;

    std::vector<ScreenDescription> screens() override;
    std::optional<UUID> displayUUID(std::uint32_t displayNumber) override;
    ScreenObserverToken addParametersObserver(std::function<void()> changed) override;
    void removeParametersObserver(ScreenObserverToken token) override;

private:
    X11Desktop& desktop_;
    // The desktop's listener keys, which serve as the tokens.
    std::set<ScreenObserverToken> observers_;
};

} // namespace quillmar
