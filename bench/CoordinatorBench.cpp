// The coordinator on a simulated desktop of 50 applications with 200 windows: one steady refresh pass
// (the request, the debounce on virtual time, the listing of applications, the discovery and the
// publication), the same discovery on its own for comparison, and how many discoveries a burst of 300
// change notifications causes.

#include "SimBenchDesktop.hpp"

#include "platform/AXNames.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quillmar;

constexpr int applicationCount = 50;
constexpr int windowsPerApplication = 4;

struct Desktop : bench::SimBenchDesktop {
    Desktop() {
        addMainScreen();
        addApplications(applicationCount, windowsPerApplication,
                        [](int, int window) { return Rect(20.0 * window, 30.0 * window, 1000, 700); });
        start();
    }

    std::size_t discoveries() const {
        std::size_t lists = 0;
        for (const SimCall& call : sim.desktop.calls(SimCallKind::read))
            if (call.name == AXName::windows)
                ++lists;
        return lists / applicationCount;
    }
};

void BM_RefreshPass(benchmark::State& state) {
    Desktop desktop;
    for (auto _ : state) {
        desktop.sim.desktop.clearCalls();
        desktop.coordinator->requestRefresh(false);
        desktop.loop.runUntilIdle();
    }
    state.counters["windows"] = static_cast<double>(desktop.coordinator->windows->size());
    state.counters["discoveries"] = static_cast<double>(desktop.discoveries());
    if (desktop.coordinator->windows->size() != applicationCount * windowsPerApplication ||
        desktop.discoveries() != 1)
        state.SkipWithError("a pass did not publish every window in one discovery");
}
BENCHMARK(BM_RefreshPass)->Unit(benchmark::kMicrosecond);

Task<void> discoverInto(AccessibilityService* service, std::vector<RunningApp> applications,
                        std::vector<DisplayInfo> displays) {
    co_await service->discover(std::move(applications), std::move(displays));
}

// The discovery a pass makes, on its own: the pass costs this plus the coordinator's own work.
void BM_RefreshDiscoveryOnly(benchmark::State& state) {
    Desktop desktop;
    for (auto _ : state) {
        spawn(desktop.loop, discoverInto(&desktop.coordinator->ax(), desktop.coordinator->applications(),
                                         desktop.coordinator->displays.get()));
        desktop.loop.runUntilIdle();
    }
}
BENCHMARK(BM_RefreshDiscoveryOnly)->Unit(benchmark::kMicrosecond);

void BM_NotificationBurst(benchmark::State& state) {
    std::size_t discoveries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Desktop desktop;
        desktop.sim.desktop.clearCalls();
        state.ResumeTiming();
        for (int i = 0; i < 300; ++i)
            desktop.sim.desktop.post(desktop.windows[static_cast<std::size_t>(i) % desktop.windows.size()],
                                     AXName::moved);
        desktop.loop.runUntilIdle();
        state.PauseTiming();
        discoveries = desktop.discoveries();
        state.ResumeTiming();
    }
    state.counters["discoveries"] = static_cast<double>(discoveries);
    if (discoveries < 1 || discoveries > 2)
        state.SkipWithError("a burst of notifications must cause one or two discoveries");
}
BENCHMARK(BM_NotificationBurst)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
