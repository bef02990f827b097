#pragma once

// Drag-to-snap over a simulated desktop: one 1440 × 900 screen, a recording coordinator and overlay,
// windows of one application each, and helpers that press, drag and release the left button.

#include "services/DragToSnapRig.hpp"
#include "support/SimFixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

namespace quillmar::testing {

using namespace std::chrono_literals;

struct DragToSnapTest : ::testing::Test, DragToSnapRig {
    std::map<std::int32_t, AXElement> elements;

    DragToSnapTest() { drag.start(); }

    // One application per frame, each with that one window, published as the coordinator's windows in
    // this order.
    std::vector<ManagedWindow> open(const std::vector<Rect>& frames) {
        std::vector<RunningApp> apps;
        for (const Rect& frame : frames) {
            const auto pid = static_cast<std::int32_t>(100 + elements.size());
            const std::string bundle = "test.app" + std::to_string(pid);
            sim.desktop.addApplication(SimApplication{.pid = pid, .bundle = bundle, .name = bundle});
            elements[pid] = sim.desktop.openWindow(pid, SimWindow{.frame = frame});
            apps.push_back(RunningApp{pid, bundle, bundle, false});
        }
        std::optional<std::vector<ManagedWindow>> found;
        bool finished = false;
        spawn(loop, captureInto(coordinator.ax().discover(apps, {mainDisplay()}), &found, &finished));
        loop.runUntilIdle();
        EXPECT_TRUE(finished);
        coordinator.windows = found.value_or(std::vector<ManagedWindow>{});
        sim.desktop.clearCalls();
        return coordinator.windows.get();
    }

    // The user drags the window by `delta` from where it stands.
    void move(const ManagedWindow& window, Point delta) {
        const Rect frame = sim.desktop.window(elements.at(window.id.pid)).frame;
        sim.desktop.userMove(elements.at(window.id.pid),
                             Point{frame.minX() + delta.x, frame.minY() + delta.y});
    }

    void send(EventType type, std::optional<Point> p, std::uint64_t modifiers = 0) {
        events.inject(MonitoredEvent{type, p, modifiers});
        loop.runReady();
    }
    void down(Point p) { send(EventType::leftMouseDown, p); }
    // Also where the platform's pointer now is, for the delay task that reads it.
    void dragTo(Point p, std::uint64_t modifiers = 0) {
        sim.pointer.position = Point{p.x, 900 - p.y};
        sim.pointer.modifiers = static_cast<std::uint32_t>(modifiers);
        send(EventType::leftMouseDragged, p, modifiers);
    }
    void up(Point p, std::uint64_t modifiers = 0) { send(EventType::leftMouseUp, p, modifiers); }

    // The windows whose position was read through accessibility, in read order, by process.
    std::vector<std::int32_t> positionReads() const {
        std::vector<std::int32_t> pids;
        for (const SimCall& call : sim.desktop.calls(SimCallKind::read))
            if (call.name == "AXPosition")
                pids.push_back(sim.desktop.windowOwner(call.element));
        return pids;
    }

    std::size_t refreshes() const {
        return static_cast<std::size_t>(
            std::count(coordinator.calls.begin(), coordinator.calls.end(), "requestRefresh(false)"));
    }
};

} // namespace quillmar::testing
