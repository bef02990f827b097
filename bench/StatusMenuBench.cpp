// Opening the status menu with many records: reading the coordinator, building the entries, and the
// Qt menu made from them (offscreen).

#include "support/SimApp.hpp"
#include "views/StatusMenuView.hpp"
#include "views/ViewsTestApplication.hpp"

#include <QApplication>
#include <QMenu>

#include <benchmark/benchmark.h>

namespace quillmar::testing {
namespace {

// 50 custom layouts, 20 groups, 20 workspaces.
void fill(SimApp& s) {
    s.app().updatePreferences([](Preferences& p) {
        p.layouts.clear();
        for (int i = 0; i < 50; ++i)
            p.layouts.push_back(CustomLayout::make("Layout " + std::to_string(i), std::nullopt, {}, 0, 0));
        for (int i = 0; i < 20; ++i)
            p.workspaces.push_back(
                Workspace::make("Workspace " + std::to_string(i), Tiling::grid, std::nullopt, {}, {}));
    });
    std::vector<WindowGroup> groups;
    for (int i = 0; i < 20; ++i)
        groups.push_back(WindowGroup{UUID::random(), "Group " + std::to_string(i), {}, {}, 0});
    s.app().activeGroup = groups[3].id;
    s.app().groups = std::move(groups);
}

void StatusMenuModelBuild(benchmark::State& state) {
    SimApp s;
    s.start();
    fill(s);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildStatusMenu(readStatusMenuState(s.app(), s.sim.desktop), s.localizer));
}
BENCHMARK(StatusMenuModelBuild)->Unit(benchmark::kMillisecond);

void StatusMenuRebuild(benchmark::State& state) {
    viewsTestApplication(); // the one application object, shared with the settings bench
    SimApp s;
    s.start();
    fill(s);
    StatusMenuView view(s.app(), s.sim.desktop, s.program, s.localizer);
    for (auto _ : state) {
        view.menuWillOpen();
        benchmark::DoNotOptimize(view.menu().actions().size());
    }
}
BENCHMARK(StatusMenuRebuild)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quillmar::testing
