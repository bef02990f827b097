// Restoring a saved workspace of 20 windows (10 applications with 2 windows each) on the simulated
// desktop: the discovery, the matching and the one placement batch. Two workspaces that give every
// window another position and size are restored in turn, so each restore moves and resizes all 20. The
// virtual time from the command to the end of the batch is what the user waits for; the wall time is our own
// work.

#include "SimBenchDesktop.hpp"
#include "app/CoordinatorWorkspaces.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quillmar;

constexpr int applicationCount = 10;
constexpr int windowsPerApplication = 2;

struct Desktop : bench::SimBenchDesktop {
    Desktop() {
        addMainScreen();
        addApplications(applicationCount, windowsPerApplication,
                        [](int app, int window) { return Rect(40.0 * app, 30.0 * window, 1000, 700); });
        start();
    }

    // Every window in a cell of a grid of `columns` × (20 / `columns`), so that the two grids differ in
    // both position and size.
    Workspace workspace(int columns) const {
        const int rows = 20 / columns;
        std::vector<WindowAssignment> assignments;
        for (int app = 0; app < applicationCount; ++app)
            for (int window = 0; window < windowsPerApplication; ++window) {
                const int cell = app * windowsPerApplication + window;
                assignments.push_back(
                    WindowAssignment{"org.example.app" + std::to_string(app),
                                     "Document " + std::to_string(window), std::nullopt, "1",
                                     Rect((cell % columns) * (1.0 / columns), (cell / columns) * (1.0 / rows),
                                          1.0 / columns, 1.0 / rows)});
            }
        return Workspace::make("Bench", Tiling::grid, std::nullopt, std::move(assignments),
                               coordinator->displays.get());
    }
};

void BM_RestoreWorkspace(benchmark::State& state) {
    Desktop desktop;
    AppCoordinator& app = *desktop.coordinator;
    const Workspace workspaces[] = {desktop.workspace(5), desktop.workspace(4)};
    double virtualSeconds = 0;
    std::size_t restores = 0;
    for (auto _ : state) {
        const auto start = desktop.loop.now();
        app.restore(workspaces[restores++ % 2]);
        desktop.loop.runUntil(
            [&] { return !app.busy.get() && !app.workspaces().manualWorkspaceInProgress(); },
            std::chrono::minutes(10));
        virtualSeconds = std::chrono::duration<double>(desktop.loop.now() - start).count();
        // The refresh the batch asks for afterwards is not part of the restore.
        desktop.loop.runUntilIdle();
    }
    state.counters["windows"] = static_cast<double>(app.windows->size());
    state.counters["restore virtual s"] = virtualSeconds;
    if (app.message.get() != "20 windows placed. Automatic tiling is paused.")
        state.SkipWithError(("the restore did not place every window: " + app.message.get()).c_str());
}
BENCHMARK(BM_RestoreWorkspace)->Unit(benchmark::kMillisecond);

} // namespace
