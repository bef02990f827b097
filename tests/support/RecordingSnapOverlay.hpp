#pragma once

// A snap overlay panel that only records what it was asked to show, for the drag-to-snap tests.

#include "services/SnapOverlayPort.hpp"

#include <optional>
#include <vector>

namespace quillmar::testing {

class RecordingSnapOverlay final : public SnapOverlayPort {
public:
    void show(const SnapOverlayLook& look) override {
        shown.push_back(look);
        visible = look;
    }
    void hide() override {
        ++hides;
        visible.reset();
    }

    // Every look shown, in order.
    std::vector<SnapOverlayLook> shown;
    int hides = 0;
    // What is on screen now.
    std::optional<SnapOverlayLook> visible;
};

} // namespace quillmar::testing
