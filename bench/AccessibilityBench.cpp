// Discovery of 50 applications with 200 windows on the simulated desktop, and the accessibility calls
// it costs: identifying a window takes ten calls and a steady desktop registers nothing.

#include "platform/Log.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "runtime/Task.hpp"
#include "runtime/VirtualLoop.hpp"
#include "services/AccessibilityService.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace quillmar;

constexpr int applicationCount = 50;
constexpr int windowsPerApplication = 4;
// A double, so the per-window division in report keeps its fraction: 50 * 4 gives 200.0.
constexpr double windowCount = applicationCount * windowsPerApplication;
constexpr double callsPerIdentification = 10;

// Members are initialised in the order declared, so loop must come before sim, and sim and log
// before service.
struct Desktop {
    VirtualLoop loop;
    SimDesktop sim{loop};
    MemoryLog log;
    AccessibilityService service{sim, log};
    std::vector<RunningApp> applications;
    std::vector<DisplayInfo> displays{
        DisplayInfo{"MAIN", "Main", Rect(0, 0, 2560, 1440), Rect(0, 25, 2560, 1415), true}};

    Desktop() {
        // The pids run from 100 to 149. Each application goes into both sim and the list handed to
        // the service, and the two must agree on pid and bundle.
        for (int app = 0; app < applicationCount; ++app) {
            const std::int32_t pid = 100 + app;
            const std::string bundle = "org.example.app" + std::to_string(app);
            sim.addApplication(SimApplication{.pid = pid, .bundle = bundle, .name = bundle});
            // Each window is offset from the one before: the fourth starts at (60, 90) and ends at
            // (1060, 790), well inside the display.
            for (int window = 0; window < windowsPerApplication; ++window)
                sim.openWindow(pid, SimWindow{.title = "Document " + std::to_string(window),
                                              .frame = Rect(20.0 * window, 30.0 * window, 1000, 700)});
            applications.push_back(RunningApp{pid, bundle, bundle, false});
        }
    }

    // The vectors are taken by value so that the coroutine owns them while it is suspended. The
    // two pointers are not kept alive by it, so their targets must outlast the run.
    static Task<void> discoverInto(AccessibilityService* service, std::vector<RunningApp> applications,
                                   std::vector<DisplayInfo> displays, std::size_t* found) {
        *found = (co_await service->discover(std::move(applications), std::move(displays))).size();
    }

    // The task writes to a local through a pointer, so the loop is drained before returning. A
    // discovery that never completed would leave 0, which report rejects.
    std::size_t discover() {
        std::size_t found = 0;
        spawn(loop, discoverInto(&service, applications, displays, &found));
        loop.runUntilIdle();
        return found;
    }

    // Calls made on window elements, and reads of application window lists.
    std::pair<std::size_t, std::size_t> count() const {
        std::size_t windowCalls = 0;
        std::size_t windowLists = 0;
        for (const SimCall& call : sim.calls()) {
            // Tested by name first, so that a list read is not also counted as a window call.
            // Writes and registrations fall in neither count.
            if (call.name == "AXWindows")
                ++windowLists;
            else if (call.kind == SimCallKind::read || call.kind == SimCallKind::settableQuery)
                ++windowCalls;
        }
        return {windowCalls, windowLists};
    }
};

void report(benchmark::State& state, const Desktop& desktop, std::size_t found) {
    const auto [windowCalls, windowLists] = desktop.count();
    const double perWindow = static_cast<double>(windowCalls) / windowCount;
    state.counters["windows"] = static_cast<double>(found);
    state.counters["calls/window"] = perWindow;
    state.counters["lists/app"] = static_cast<double>(windowLists) / applicationCount;
    state.counters["registrations"] =
        static_cast<double>(desktop.sim.calls(SimCallKind::addNotification).size());
    // The call limit is an average: 2001 calls over 200 windows give 10.005 and fail. Window lists
    // must number exactly one per application, while registrations are only reported.
    if (found != windowCount || perWindow > callsPerIdentification || windowLists != applicationCount)
        state.SkipWithError("discovery made more calls than identification needs, or missed windows");
}

void BM_FirstDiscovery(benchmark::State& state) {
    std::size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new desktop each time, as a service that has already discovered these windows would
        // not repeat the first-time work.
        Desktop desktop;
        state.ResumeTiming();
        found = desktop.discover();
        state.PauseTiming();
        report(state, desktop, found);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstDiscovery)->Unit(benchmark::kMicrosecond);

void BM_SteadyDiscovery(benchmark::State& state) {
    Desktop desktop;
    // This untimed pass makes the windows known before measuring starts.
    desktop.discover();
    std::size_t found = 0;
    for (auto _ : state) {
        // Without clearing, calls would add up over the iterations; report then sees the last pass
        // alone.
        desktop.sim.clearCalls();
        found = desktop.discover();
    }
    report(state, desktop, found);
}
BENCHMARK(BM_SteadyDiscovery)->Unit(benchmark::kMicrosecond);

} // namespace
