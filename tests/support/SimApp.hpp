#pragma once

// The whole system below the views on a simulated desktop: the virtual loop, the simulated platform,
// recording ports and the coordinator, with helpers to open windows, activate applications and read
// what happened.

#include "app/AppCoordinator.hpp"
#include "app/WindowActivation.hpp"
#include "platform/AXNames.hpp"
#include "platform/sim/SimPlatform.hpp"
#include "runtime/VirtualLoop.hpp"
#include "support/SimAppPorts.hpp"
#include "support/SimFeatures.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmar::testing {

struct SimApp {
    VirtualLoop loop;
    SimPlatform sim{loop};
    Localizer localizer;
    RecordingProgramHost program{loop};
    RecordingSettingsHost settings;
    RecordingFeatures features;
    // When set (before the coordinator is made), the real features in place of the recording ones.
    std::optional<SimFeatures> realFeatures;
    ScriptedDialogs dialogs{loop};
    bool trayAvailable = true;
    RecordingStatusMenu* menu = nullptr;
    std::unique_ptr<AppCoordinator> coordinator; // last: goes before everything it uses

    // Stopping the coordinator must release everything it took from the desktop; a test that keeps
    // something held on purpose turns this off.
    bool checkStopReleasesAll = true;

    SimApp() { sim.screens.add(screen(1, Rect(0, 0, 1440, 900))); }
    SimApp(const SimApp&) = delete;
    SimApp& operator=(const SimApp&) = delete;

    ~SimApp() {
        if (coordinator && checkStopReleasesAll)
            expectStopReleasesAll();
    }

    // Stops the coordinator, lets what that sets off finish, and checks that nothing is left behind that
    // would go on firing or hold the desktop: observers, hot keys, monitors, grabs, timers or tasks.
    void expectStopReleasesAll() {
        coordinator->stop();
        loop.runUntilIdle();
        EXPECT_EQ(sim.desktop.observerCount(), 0u) << "accessibility observers left after stop";
        EXPECT_EQ(sim.workspaceEvents.observerCount(), 0u) << "workspace observers left after stop";
        EXPECT_EQ(sim.screens.observerCount(), 0u) << "screen observers left after stop";
        EXPECT_TRUE(sim.hotKeys.registrations().empty()) << "hot keys left registered after stop";
        EXPECT_FALSE(sim.hotKeys.handlerInstalled()) << "hot-key handler left installed after stop";
        EXPECT_EQ(sim.eventMonitors.monitorCount(), 0u) << "event monitors left after stop";
        EXPECT_FALSE(sim.keyboardGrab.held()) << "keyboard grab left held after stop";
        EXPECT_EQ(sim.capture.watchTokens(), 0u) << "capture watches left after stop";
        EXPECT_EQ(loop.repeatingTimers(), 0u) << "repeating timers left after stop";
        EXPECT_EQ(loop.liveTasks(), 0u) << "tasks still alive after stop";
    }

    // A screen in the platform's bottom-left space with a 25-point bar along its top.
    static ScreenDescription screen(std::uint32_t number, Rect frame) {
        Rect visible = frame;
        visible.size.height -= 25;
        return ScreenDescription{number, "Screen " + std::to_string(number), frame, visible, {}};
    }

    AppPorts ports() {
        return AppPorts{program,
                        settings,
                        [this](AppCoordinator&) {
                            auto made = std::make_unique<RecordingStatusMenu>(trayAvailable);
                            menu = made.get();
                            return made;
                        },
                        realFeatures ? static_cast<InteractiveFeatures&>(*realFeatures) : features,
                        localizer,
                        dialogs};
    }

    SimFeatures& useRealFeatures() { return realFeatures.emplace(sim.bundle(), localizer); }

    AppCoordinator& make() {
        coordinator = std::make_unique<AppCoordinator>(sim.bundle(), ports());
        return *coordinator;
    }

    // Makes the coordinator when needed, starts it and lets everything it set off finish.
    AppCoordinator& start() {
        if (!coordinator)
            make();
        coordinator->start();
        loop.runUntilIdle();
        return *coordinator;
    }

    AppCoordinator& app() { return *coordinator; }

    void addApp(std::int32_t pid, ActivationPolicy policy = ActivationPolicy::regular) {
        sim.desktop.addApplication(SimApplication{.pid = pid,
                                                  .bundle = "test.app" + std::to_string(pid),
                                                  .name = "App " + std::to_string(pid),
                                                  .activationPolicy = policy});
    }

    AXElement openWindow(std::int32_t pid, Rect frame, std::string title = {}) {
        addApp(pid);
        return sim.desktop.openWindow(pid, SimWindow{.title = std::move(title), .frame = frame});
    }

    // The user brings the window's application to the front.
    void activateApp(AXElement window) {
        sim.desktop.userFocus(window);
        sim.workspaceEvents.post(WorkspaceEvent::applicationActivated);
    }

    // Discoveries so far: each reads every application's window list once.
    std::size_t windowListReads() const {
        std::size_t count = 0;
        for (const SimCall& call : sim.desktop.calls(SimCallKind::read))
            if (call.name == AXName::windows)
                ++count;
        return count;
    }

    std::size_t focusReads() const {
        std::size_t count = 0;
        for (const SimCall& call : sim.desktop.calls(SimCallKind::read))
            if (call.name == AXName::focusedWindow)
                ++count;
        return count;
    }

    std::vector<std::string> focusLog() const {
        std::vector<std::string> lines;
        for (const auto& line : sim.log.lines)
            if (line.category == WindowActivation::focusCategory)
                lines.push_back(line.message);
        return lines;
    }
};

struct SimAppTest : ::testing::Test, SimApp {};

} // namespace quillmar::testing
