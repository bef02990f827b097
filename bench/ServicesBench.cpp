// Cost of the switcher's ordering and of the workspace matcher at sizes well past real use.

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
