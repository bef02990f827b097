// Drag-to-snap's cost per motion event over the simulated desktop, once the dragged window is known: the
// pointer crossing the middle of the screen (no target: the distance test and the target search), and
// resting on the left edge (the same target every event: the search and the settle test).

#include "services/DragToSnapRig.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <vector>

namespace {

using namespace quillmar;
using namespace quillmar::testing;
using namespace std::chrono_literals;

Task<void> discoverInto(Task<std::vector<ManagedWindow>> task, std::vector<ManagedWindow>* windows) {
    *windows = co_await std::move(task);
}

// 20 windows of 20 applications; the first one is pressed on its title bar and dragged until identified.
struct Drag : DragToSnapRig {
    AXElement dragged;

    Drag() {
        std::vector<RunningApp> apps;
        for (int i = 0; i < 20; ++i) {
            const std::int32_t pid = 100 + i;
            const std::string bundle = "bench.app" + std::to_string(pid);
            sim.desktop.addApplication(SimApplication{.pid = pid, .bundle = bundle, .name = bundle});
            const AXElement element =
                sim.desktop.openWindow(pid, SimWindow{.frame = Rect(100 + i * 20, 100 + i * 10, 800, 600)});
            if (i == 0)
                dragged = element;
            apps.push_back(RunningApp{pid, bundle, bundle, false});
        }
        std::vector<ManagedWindow> windows;
        spawn(loop, discoverInto(coordinator.ax().discover(apps, {mainDisplay()}), &windows));
        loop.runUntilIdle();
        coordinator.windows = windows;
        drag.start();

        send(EventType::leftMouseDown, Point{500, 110});
        sim.desktop.userMove(dragged, Point{200, 200});
        moveTo(Point{600, 210});
        loop.runFor(100ms); // both sampling passes
    }

    void send(EventType type, Point p) {
        events.inject(MonitoredEvent{type, p, 0});
        loop.runReady();
    }
    void moveTo(Point p) {
        sim.pointer.position = Point{p.x, 900 - p.y};
        send(EventType::leftMouseDragged, p);
    }
};

void BM_DragMotionEvent(benchmark::State& state) {
    Drag d;
    if (!d.drag.gesture() || !d.drag.gesture()->window) {
        state.SkipWithError("the dragged window was not identified");
        return;
    }
    const bool onEdge = state.range(0) == 1;
    double x = onEdge ? 2 : 600;
    for (auto _ : state) {
        // Alternating by a point, so that every event is a new pointer position.
        x = onEdge ? (x == 2 ? 3 : 2) : (x == 600 ? 601 : 600);
        d.moveTo(Point{x, 450});
    }
    state.counters["overlay_shown"] = static_cast<double>(d.overlay.shown.size());
    state.SetLabel(onEdge ? "on the left edge, the same target each event"
                          : "crossing the middle, no target");
}
BENCHMARK(BM_DragMotionEvent)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
