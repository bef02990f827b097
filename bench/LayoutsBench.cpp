// Cost of the pure layout functions: one cell, tilings of every layout, stacks and cascades from
// one to a thousand windows, and the zone allocator.

#include "layouts/Geometry.hpp"
#include "layouts/TilingEngine.hpp"
#include "layouts/ZoneAllocator.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace quillmar;

const Rect desktop(0, 25, 1440, 875);

void BM_GeometryCell(benchmark::State& state) {
    Rect fraction(1.0 / 3.0, 0.25, 1.0 / 3.0, 0.5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fraction);
        benchmark::DoNotOptimize(Geometry::cell(fraction, desktop, 8));
    }
}
BENCHMARK(BM_GeometryCell);

void BM_TilingFrames(benchmark::State& state) {
    const auto layout = static_cast<Tiling>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(TilingEngine::frames(layout, count, desktop, 8, 0.6));
    state.SetLabel(std::string(rawValue(layout)));
}
BENCHMARK(BM_TilingFrames)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {1, 10, 100, 1000}});

void BM_TilingStack(benchmark::State& state) {
    const std::vector<Size> sizes(static_cast<std::size_t>(state.range(0)), Size{1000, 700});
    for (auto _ : state)
        benchmark::DoNotOptimize(TilingEngine::stack(sizes, desktop, TilingEngine::StackStyle::desktop,
                                                     StackRevealMode::automatic));
}
BENCHMARK(BM_TilingStack)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

void BM_TilingCascade(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TilingEngine::cascade(count, desktop));
}
BENCHMARK(BM_TilingCascade)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

// Windows of `applications` applications in turn; args: window count, application count, zone count.
void BM_ZoneAllocatorGroups(benchmark::State& state) {
    std::vector<ManagedWindow> windows(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < windows.size(); ++i)
        windows[i].bundle = "org.example.app" + std::to_string(i % static_cast<std::size_t>(state.range(1)));
    const int zones = static_cast<int>(state.range(2));
    for (auto _ : state)
        benchmark::DoNotOptimize(ZoneAllocator::groups(windows, zones));
}
BENCHMARK(BM_ZoneAllocatorGroups)
    ->Args({6, 3, 4})
    ->Args({12, 5, 4})
    ->Args({100, 20, 8})
    ->Args({50, 20, 8}) // no whole packing: the search spends its budget
    ->Args({1000, 100, 16});

} // namespace
