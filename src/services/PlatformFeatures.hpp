#pragma once

// The interactive features over a platform bundle and a set of panels: drag-to-snap, stack hovering and
// the window switcher, wired the same way whether the panels are Qt's or a test's.

#include "models/Localizer.hpp"
#include "platform/Platform.hpp"
#include "services/InteractiveFeatures.hpp"
#include "services/SnapOverlayPort.hpp"
#include "services/StackPreviewPort.hpp"
#include "services/SwitcherViewPort.hpp"

namespace quillmar {

// The panels the features draw in; each outlives the features made with it.
struct FeaturePanels {
    SnapOverlayPort& overlay;
    StackPreviewPort& preview;
    SwitcherViewPort& switcher;
};

class PlatformFeatures final : public InteractiveFeatures {
public:
    // The bundle must be complete, as the coordinator's is; it and the localizer outlive what is made.
    PlatformFeatures(Platform platform, FeaturePanels panels, const Localizer& localizer);

    std::unique_ptr<DragMonitor> makeDragMonitor(DragSnapPort& coordinator) override;
    std::unique_ptr<StackHoverMonitor> makeStackHoverMonitor(StackHoverPort& coordinator) override;
    std::unique_ptr<WindowSwitcher> makeWindowSwitcher(SwitcherPort& coordinator) override;

private:
    Platform platform_;
    FeaturePanels panels_;
    const Localizer& localizer_;
};

} // namespace quillmar
