/*
 * Each make call is passed on to the production factory, and the concrete feature it returns is
 * noted in a public pointer before ownership goes to the caller. A test can then drive the feature
 * directly and read what its panel recorded.
 */
#pragma once

// The real interactive features on the simulated platform, drawing in recording panels, with a pointer
// to each feature made (owned by the coordinator).

#include "services/DragToSnap.hpp"
#include "services/PlatformFeatures.hpp"
#include "services/StackHover.hpp"
#include "services/WindowSwitcherController.hpp"
#include "support/RecordingSnapOverlay.hpp"
#include "support/RecordingStackPreview.hpp"
#include "support/RecordingSwitcherView.hpp"

#include <memory>

namespace quillmar::testing {

class SimFeatures final : public InteractiveFeatures {
public:
    SimFeatures(Platform platform, const Localizer& localizer)
        : features_(platform, FeaturePanels{overlay, preview, switcher}, localizer) {}

    std::unique_ptr<DragMonitor> makeDragMonitor(DragSnapPort& coordinator) override {
        return remember(features_.makeDragMonitor(coordinator), drag);
    }
    std::unique_ptr<StackHoverMonitor> makeStackHoverMonitor(StackHoverPort& coordinator) override {
        return remember(features_.makeStackHoverMonitor(coordinator), hover);
    }
    std::unique_ptr<WindowSwitcher> makeWindowSwitcher(SwitcherPort& coordinator) override {
        return remember(features_.makeWindowSwitcher(coordinator), windowSwitcher);
    }

    RecordingSnapOverlay overlay;
    RecordingStackPreview preview;
    RecordingSwitcherView switcher;
    // Null until the matching make call, replaced by a later one, and usable only while the owner
    // keeps the feature alive.
    DragToSnap* drag = nullptr;
    StackHover* hover = nullptr;
    WindowSwitcherController* windowSwitcher = nullptr;

private:
    template <class Made, class Feature>
    static std::unique_ptr<Feature> remember(std::unique_ptr<Feature> made, Made*& kept) {
        // The cast is unchecked, so Made must be the type the factory really builds. The address
        // is taken before made is handed over to the caller.
        kept = static_cast<Made*>(made.get());
        return made;
    }

    PlatformFeatures features_; // last: refers to the panels
};

} // namespace quillmar::testing
