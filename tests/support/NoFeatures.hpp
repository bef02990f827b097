/*
 * Hands out monitors and a switcher whose methods do nothing, so the coordinator gets a real
 * object from each factory and its calls end there. The ports passed in are dropped, which means
 * no event or request ever flows back through them.
 */
#pragma once

// Drag, hover and switcher features that watch nothing and show nothing: the benches measure the
// coordinator without them.

#include "services/InteractiveFeatures.hpp"

#include <memory>

namespace quillmar::testing {

class NoFeatures final : public InteractiveFeatures {
public:
    std::unique_ptr<DragMonitor> makeDragMonitor(DragSnapPort&) override { return std::make_unique<Drag>(); }
    std::unique_ptr<StackHoverMonitor> makeStackHoverMonitor(StackHoverPort&) override {
        return std::make_unique<Hover>();
    }
    std::unique_ptr<WindowSwitcher> makeWindowSwitcher(SwitcherPort&) override {
        return std::make_unique<Switcher>();
    }

private:
    // The concrete types stay private, as callers see them only through the interfaces the
    // factories return.
    struct Drag final : DragMonitor {
        void start() override {}
        void stop() override {}
        void cancelPreview() override {}
        // Stays false even after start(), so whoever asks finds no press in progress.
        bool pressed() const override { return false; }
    };
    struct Hover final : StackHoverMonitor {
        void clearGroups() override {}
        void dismiss() override {}
        void schedulePromotion() override {}
        void updateMonitoring() override {}
        void placed(const std::vector<FrameResult>&, const std::vector<StackPlacement>&) override {}
        void reconcile(const std::vector<ManagedWindow>&) override {}
    };
    struct Switcher final : WindowSwitcher {
        void show() override {}
    };
};

} // namespace quillmar::testing
