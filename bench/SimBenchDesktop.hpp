#pragma once

// The coordinator over a simulated desktop on the virtual loop, with the tests' recording ports, for the
// benches: each adds its screens and applications, then starts it.

#include "app/AppCoordinator.hpp"
#include "platform/sim/SimPlatform.hpp"
#include "runtime/VirtualLoop.hpp"
#include "support/NoFeatures.hpp"
#include "support/SimAppPorts.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillmar::bench {

struct SimBenchDesktop {
    // Whether the drag, hover and switcher features are the tests' recording ones or none at all.
    enum class Features { recording, none };

    // One 2560 × 1440 screen with a 25-point menu bar.
    void addMainScreen() {
        sim.screens.add(ScreenDescription{1, "Main", Rect(0, 0, 2560, 1440), Rect(0, 0, 2560, 1415), {}});
    }

    // Applications "org.example.app<a>" (pids from 100), each with `windowsEach` windows titled
    // "Document <w>" at the frame `frame(a, w)` gives.
    void addApplications(int count, int windowsEach, const std::function<Rect(int, int)>& frame) {
        for (int app = 0; app < count; ++app) {
            const std::int32_t pid = 100 + app;
            const std::string bundle = "org.example.app" + std::to_string(app);
            sim.desktop.addApplication(SimApplication{.pid = pid, .bundle = bundle, .name = bundle});
            for (int window = 0; window < windowsEach; ++window)
                windows.push_back(
                    sim.desktop.openWindow(pid, SimWindow{.title = "Document " + std::to_string(window),
                                                          .frame = frame(app, window)}));
        }
    }

    // The coordinator over the desktop as it is now, started, with the loop run until idle.
    void start(Features kind = Features::recording) {
        InteractiveFeatures& chosen = kind == Features::recording
                                          ? static_cast<InteractiveFeatures&>(features)
                                          : static_cast<InteractiveFeatures&>(noFeatures);
        AppPorts ports{program,
                       settings,
                       [](AppCoordinator&) { return std::make_unique<testing::RecordingStatusMenu>(true); },
                       chosen,
                       localizer,
                       dialogs};
        coordinator = std::make_unique<AppCoordinator>(sim.bundle(), std::move(ports));
        coordinator->start();
        loop.runUntilIdle();
    }

    VirtualLoop loop;
    SimPlatform sim{loop};
    Localizer localizer;
    testing::RecordingProgramHost program{loop};
    testing::RecordingSettingsHost settings;
    testing::RecordingFeatures features;
    testing::NoFeatures noFeatures;
    testing::ScriptedDialogs dialogs{loop};
    std::vector<AXElement> windows;
    std::unique_ptr<AppCoordinator> coordinator;
};

} // namespace quillmar::bench
