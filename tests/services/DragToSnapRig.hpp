#pragma once

// Drag-to-snap over a simulated desktop of one 1440 × 900 screen, with a recording coordinator and
// overlay; free of the test framework, so the bench builds the same rig. Starting the feature is left to
// the user, who may publish windows first.

#include "platform/sim/SimEventMonitors.hpp"
#include "platform/sim/SimPlatform.hpp"
#include "runtime/VirtualLoop.hpp"
#include "services/DragToSnap.hpp"
#include "support/FakeCoordinator.hpp"
#include "support/RecordingSnapOverlay.hpp"

namespace quillmar::testing {

struct DragToSnapRig {
    VirtualLoop loop;
    SimPlatform sim{loop};
    SimEventMonitors events{loop};
    RecordingSnapOverlay overlay;
    FakeCoordinator coordinator{sim};
    DragToSnap drag{coordinator, DragPorts{loop, events, sim.pointer, sim.screens, sim.windowList, overlay}};

    static DisplayInfo mainDisplay() {
        return DisplayInfo{"MAIN", "Built-in", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true};
    }

    DragToSnapRig() {
        sim.screens.add(ScreenDescription{1, "Built-in", Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), {}});
        coordinator.displays = {mainDisplay()};
        coordinator.trusted = true;
    }
};

} // namespace quillmar::testing
