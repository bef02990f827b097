// Cost of the switcher's ordering and of the workspace matcher at sizes well past real use, and of a
// stack hover tick.

#include "runtime/VirtualLoop.hpp"
#include "services/StackHoverRig.hpp"
#include "services/SwitcherLogic.hpp"
#include "services/WorkspaceMatcher.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace quillmar;

// 100 windows of 20 applications: most titled uniquely, some with identifiers, one untitled per application.
void savedAndLive(std::vector<WindowAssignment>& assignments, std::vector<ManagedWindow>& windows) {
    for (int i = 0; i < 100; ++i) {
        const std::string bundle = "org.example.app" + std::to_string(i % 20);
        const std::string title = i < 20 ? std::string() : "Document " + std::to_string(i);
        const std::optional<std::string> identifier =
            i % 3 == 0 ? std::optional<std::string>("window-" + std::to_string(i)) : std::nullopt;
        assignments.push_back(WindowAssignment{bundle, title, identifier, "D1", Rect(0.1, 0.1, 0.5, 0.5)});
        ManagedWindow window;
        window.id = WindowID{1000 + i % 20, UUID::random()};
        window.bundle = bundle;
        window.title = title;
        window.identifier = identifier;
        window.movable = true;
        windows.push_back(window);
    }
}

void BM_WorkspaceMatcherMatches(benchmark::State& state) {
    std::vector<WindowAssignment> assignments;
    std::vector<ManagedWindow> windows;
    savedAndLive(assignments, windows);
    for (auto _ : state)
        benchmark::DoNotOptimize(WorkspaceMatcher::matches(assignments, windows));
}
BENCHMARK(BM_WorkspaceMatcherMatches);

void BM_SwitcherLogicOrder(benchmark::State& state) {
    std::vector<ManagedWindow> windows;
    std::vector<WindowServer::VisibleWindow> visible;
    for (int i = 0; i < 500; ++i) {
        ManagedWindow window;
        window.id = WindowID{100 + i % 50, UUID::random()};
        window.title = "Window " + std::to_string(i);
        window.frame = Rect(i % 40 * 20, i / 40 * 20, 800, 600);
        window.minimized = i % 25 == 0;
        windows.push_back(window);
        // Every other window is on screen.
        if (i % 2 == 0)
            visible.push_back(
                {static_cast<std::uint32_t>(i), window.id.pid, window.frame, 0, window.title, true});
    }
    std::reverse(visible.begin(), visible.end()); // stacked against the input order
    const WindowID focused = windows[7].id;
    for (auto _ : state)
        benchmark::DoNotOptimize(SwitcherLogic::order(windows, visible, focused));
}
BENCHMARK(BM_SwitcherLogicOrder);

} // namespace

// Stack hovering: one pointer tick (the 0.25 s timer) while 10 stacks of 3 windows are watched, over the
// simulated desktop. Each tick finds the pointer moved, so every member's strip is tested; the pointer
// stays off the strips, as it mostly does, so no preview starts.
namespace {

using namespace quillmar;
using namespace quillmar::testing;

void BM_StackHoverTickTenGroups(benchmark::State& state) {
    StackHoverRig rig{ScreenDescription{1, "Main", Rect(0, 0, 2560, 1440), Rect(0, 0, 2560, 1415), {}}};

    // Ten stacks side by side, each three windows 52 points apart.
    std::vector<FrameResult> results;
    std::vector<StackPlacement> stacks;
    for (int g = 0; g < 10; ++g) {
        const Rect area(g * 250, 25, 240, 800);
        StackPlacement stack{{}, area, TilingEngine::StackStyle::desktop, StackRevealMode::top, false};
        for (int m = 0; m < 3; ++m) {
            const WindowID id{100 + g, UUID::random()};
            const Rect frame(area.minX(), area.minY() + 52 * m, area.width(), area.height() - 104);
            results.push_back({id, frame, frame, true});
            stack.windows.push_back(id);
        }
        stacks.push_back(stack);
    }
    rig.hover.placed(results, stacks);
    rig.loop.runUntilIdle();
    if (rig.hover.groups().size() != 10 || !rig.hover.isMonitoring())
        state.SkipWithError("the stacks are not watched");

    // Low on the screen (the platform's y is up), below every strip; a new place at each tick.
    double x = 10;
    for (auto _ : state) {
        x = x > 2400 ? 10 : x + 1;
        rig.sim.pointer.position = {x, 100};
        rig.loop.advance(std::chrono::milliseconds(250));
    }
    if (!rig.hover.hoveredIDs().empty() || rig.hover.preview())
        state.SkipWithError("the pointer hovered a strip");
}
BENCHMARK(BM_StackHoverTickTenGroups)->Unit(benchmark::kMicrosecond);

} // namespace
