#pragma once

// The interactive features of the program: drag-to-snap, stack hovering and the window switcher over the
// platform bundle, drawing in the Qt panels. Made after the application object and before the
// coordinator, and destroyed after it: the features it makes draw in its panels.

#include "services/PlatformFeatures.hpp"
#include "views/SnapOverlayView.hpp"
#include "views/StackPreviewPanel.hpp"
#include "views/SwitcherPanel.hpp"

namespace quillmar {

class QtInteractiveFeatures final : public InteractiveFeatures {
public:
    QtInteractiveFeatures(Platform platform, const Localizer& localizer);

    std::unique_ptr<DragMonitor> makeDragMonitor(DragSnapPort& coordinator) override {
        return features_.makeDragMonitor(coordinator);
    }
    std::unique_ptr<StackHoverMonitor> makeStackHoverMonitor(StackHoverPort& coordinator) override {
        return features_.makeStackHoverMonitor(coordinator);
    }
    std::unique_ptr<WindowSwitcher> makeWindowSwitcher(SwitcherPort& coordinator) override {
        return features_.makeWindowSwitcher(coordinator);
    }

    SnapOverlayView& overlay() { return overlay_; }
    StackPreviewPanel& preview() { return preview_; }
    SwitcherPanel& switcher() { return switcher_; }

private:
    SnapOverlayView overlay_;
    StackPreviewPanel preview_;
    SwitcherPanel switcher_;
    PlatformFeatures features_; // last: refers to the panels
};

} // namespace quillmar
