#pragma once

// Stack hovering over a simulated desktop of one 1440 × 900 screen: the recording coordinator, the
// simulated event monitors, pointer and capture, and a recording preview panel. Helpers open real
// windows as a stack, report them placed, and move the pointer in the global space.

#include "platform/sim/SimWindowList.hpp"
#include "services/StackHoverRig.hpp"
#include "support/SimFixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quillmar::testing {

using namespace std::chrono_literals;

struct StackedWindow {
    ManagedWindow window;
    AXElement element;
    std::uint32_t number = 0;

    const WindowID& id() const { return window.id; }
};

struct StackHoverTest : ::testing::Test, StackHoverRig {
    static constexpr double screenHeight = 900;

    StackHoverTest()
        : StackHoverRig(
              ScreenDescription{1, "Main", Rect(0, 0, 1440, screenHeight), Rect(0, 0, 1440, 875), {}}) {
        coordinator.displays = SimFixture::oneDisplay();
        coordinator.identifyApplication = [this](const RunningApplication& app) -> std::optional<RunningApp> {
            if (app.pid == sim.desktop.currentProcessIdentifier() || !app.bundleIdentifier)
                return std::nullopt;
            return RunningApp{app.pid, app.localizedName.value_or(*app.bundleIdentifier),
                              *app.bundleIdentifier, app.hidden};
        };
        loop.runUntilIdle();
    }

    // Windows of a new application at these frames, the first at the back, discovered and published.
    std::vector<StackedWindow> openWindows(std::int32_t pid, const std::vector<Rect>& frames,
                                           const std::vector<std::string>& titles = {}) {
        const std::string bundle = "test.app" + std::to_string(pid);
        const std::string name = "App " + std::to_string(pid);
        sim.desktop.addApplication(SimApplication{.pid = pid, .bundle = bundle, .name = name});
        std::vector<AXElement> elements;
        for (std::size_t i = 0; i < frames.size(); ++i)
            elements.push_back(sim.desktop.openWindow(
                pid, SimWindow{.title = i < titles.size() ? titles[i] : std::string(), .frame = frames[i]}));

        std::optional<std::vector<ManagedWindow>> found;
        bool finished = false;
        spawn(loop, captureInto(coordinator.ax().discover({RunningApp{pid, name, bundle, false}},
                                                          SimFixture::oneDisplay()),
                                &found, &finished));
        EXPECT_TRUE(loop.runUntil([&] { return finished; }, 5s));

        std::vector<StackedWindow> stacked;
        for (std::size_t i = 0; i < frames.size(); ++i)
            for (const ManagedWindow& window : found.value_or(std::vector<ManagedWindow>{}))
                if (window.frame == frames[i])
                    stacked.push_back({window, elements[i], SimWindowList::windowNumber(elements[i])});
        EXPECT_EQ(stacked.size(), frames.size());
        coordinator.windows.mutate([&](std::vector<ManagedWindow>& list) {
            for (const StackedWindow& window : stacked)
                list.push_back(window.window);
        });
        return stacked;
    }

    // Reports the windows placed where they are, as one stack (or cascade) over `area`.
    void placeStack(const std::vector<StackedWindow>& windows, Rect area,
                    StackRevealMode mode = StackRevealMode::top, bool cascade = false) {
        std::vector<FrameResult> results;
        StackPlacement stack{{}, area, TilingEngine::StackStyle::desktop, mode, cascade};
        for (const StackedWindow& window : windows) {
            results.push_back({window.id(), window.window.frame, window.window.frame, true});
            stack.windows.push_back(window.id());
        }
        hover.placed(results, {stack});
    }

    // Puts the pointer there (global space) and lets the monitors hear an event of that type.
    void pointAt(Point global, EventType type = EventType::mouseMoved) {
        sim.pointer.position = {global.x, screenHeight - global.y};
        events.inject({type, global, 0});
        loop.runReady();
    }

    void press(EventType type) {
        events.inject({type, platformToGlobal(sim.pointer.position), 0});
        loop.runReady();
    }

    static Point platformToGlobal(Point platform) { return {platform.x, screenHeight - platform.y}; }
};

} // namespace quillmar::testing
