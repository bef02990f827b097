// One automatic pass over 200 windows on 4 displays of the simulated desktop: publishing, ordering,
// pruning, the change test, the rule step and the tiling of every display. The batch it builds is
// refused (no trust during the timed passes), so only the pass itself is measured; the virtual time the
// batch then takes to place is reported beside it, since its settle waits are what the user waits for.

#include "SimBenchDesktop.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace quillmar;

constexpr int displayCount = 4;
constexpr int applicationCount = 50;
constexpr int windowsPerApplication = 4;

struct Desktop : bench::SimBenchDesktop {
    Desktop() {
        for (int d = 0; d < displayCount; ++d) {
            const Rect frame(2560.0 * d, 0, 2560, 1440);
            Rect visible = frame;
            visible.size.height -= 25;
            sim.screens.add(
                ScreenDescription{static_cast<std::uint32_t>(d + 1), "Screen", frame, visible, {}});
        }
        addApplications(applicationCount, windowsPerApplication, [](int a, int w) {
            return Rect(2560.0 * (w % displayCount) + 7.0 * a, 40.0 + 3.0 * a, 1000, 700);
        });
        start(Features::none);
        coordinator->automatic = true;
    }
};

void BM_AutomaticPass(benchmark::State& state) {
    Desktop desktop;
    AppCoordinator& app = *desktop.coordinator;
    const std::vector<ManagedWindow> discovered = app.windows.get();

    // One pass with trust, run to the end, to see the batch the pass builds and what placing it costs.
    const auto start = desktop.loop.now();
    app.process(discovered, true);
    desktop.loop.runUntil([&] { return !app.busy.get(); }, std::chrono::minutes(10));
    const double virtualSeconds = std::chrono::duration<double>(desktop.loop.now() - start).count();
    std::size_t writes = 0;
    for (const SimCall& call : desktop.sim.desktop.calls(SimCallKind::write))
        writes += call.name == "AXPosition";
    desktop.loop.runUntilIdle();

    app.trusted = false;
    for (auto _ : state)
        app.process(discovered, true);
    state.counters["windows"] = static_cast<double>(discovered.size());
    state.counters["displays"] = static_cast<double>(app.displays->size());
    state.counters["position writes"] = static_cast<double>(writes);
    state.counters["batch virtual s"] = virtualSeconds;
    if (discovered.size() != applicationCount * windowsPerApplication)
        state.SkipWithError("the discovery missed windows");
}
BENCHMARK(BM_AutomaticPass)->Unit(benchmark::kMicrosecond);

} // namespace
