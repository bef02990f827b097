#pragma once

// Stack hovering over a simulated desktop of one screen: the recording coordinator, the simulated event
// monitors, pointer and capture, and a recording preview panel; free of the test framework, so the
// bench builds the same rig.

#include "platform/sim/SimEventMonitors.hpp"
#include "platform/sim/SimPlatform.hpp"
#include "platform/sim/SimWindowCapture.hpp"
#include "runtime/VirtualLoop.hpp"
#include "services/StackHover.hpp"
#include "support/FakeCoordinator.hpp"
#include "support/RecordingStackPreview.hpp"

namespace quillmar::testing {

struct StackHoverRig {
    VirtualLoop loop;
    SimPlatform sim{loop};
    SimEventMonitors events{loop};
    SimWindowCapture capture{loop, sim.desktop};
    FakeCoordinator coordinator{sim};
    RecordingStackPreview panel;
    StackHover hover{
        coordinator,
        StackHoverPlatform{loop, events, sim.pointer, sim.screens, sim.windowList, sim.desktop, capture},
        panel};

    explicit StackHoverRig(const ScreenDescription& screen) {
        sim.screens.add(screen);
        coordinator.trusted = true;
    }
};

} // namespace quillmar::testing
