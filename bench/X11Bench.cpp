// The X11 backend on a private X server (run through scripts/x11-session): a discovery of 50 client
// windows as the accessibility service makes it, the window-server list of the same windows, and one
// placement from request to the frame read back at its target.

#include "platform/AXNames.hpp"
#include "platform/x11/X11Platform.hpp"
#include "platform/x11/X11RootState.hpp"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace quillmar {
namespace {

constexpr int windowCount = 50;

bool inPrivateSession() {
    const char* display = std::getenv("DISPLAY");
    const char* session = std::getenv("QUILLMAR_X11_SESSION");
    return display && session && std::strcmp(display, session) == 0;
}

// 50 mapped windows of this process, made once, on a second connection as another client's would be.
struct Desktop {
    Desktop() {
        std::string error;
        clients = X11Connection::open(nullptr, error);
        platform = X11Platform::open(nullptr, log, error);
        if (!clients || !platform)
            return;
        xcb_connection_t* c = clients->xcb();
        for (int i = 0; i < windowCount; ++i) {
            xcb_window_t w = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, w, clients->root(), static_cast<std::int16_t>(20 * i),
                              static_cast<std::int16_t>(10 * i), 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              XCB_COPY_FROM_PARENT, 0, nullptr);
            const std::string title = "Bench " + std::to_string(i);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                                static_cast<std::uint32_t>(title.size()), title.data());
            xcb_map_window(c, w);
            windows.push_back(w);
        }
        clients->flush();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (readRootState(*clients).clients.size() < windows.size() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ready = readRootState(*clients).clients.size() >= windows.size();
    }

    MemoryLog log;
    std::unique_ptr<X11Connection> clients;
    std::unique_ptr<X11Platform> platform;
    std::vector<xcb_window_t> windows;
    bool ready = false;
};

Desktop* desktop(benchmark::State& state) {
    if (!inPrivateSession()) {
        state.SkipWithError("run through scripts/x11-session");
        return nullptr;
    }
    static Desktop shared;
    if (!shared.ready) {
        state.SkipWithError("the window manager did not list the bench windows");
        return nullptr;
    }
    return &shared;
}

void BM_X11DiscoveryOfFiftyWindows(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    Accessibility& ax = d->platform->accessibility();
    const AXElement app = ax.application(getpid());
    std::size_t found = 0;
    for (auto _ : state) {
        // A cold discovery: past the backend's short reuse of what the previous one read.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        state.ResumeTiming();
        // The reads the service makes per window, in its order.
        AXValue list;
        ax.copyAttributeValue(app, AXName::windows, list);
        auto elements = valueAs<std::vector<AXElement>>(list).value_or(std::vector<AXElement>{});
        found = elements.size();
        for (AXElement w : elements) {
            AXValue value;
            bool settable = false;
            for (auto name :
                 {AXName::role, AXName::subrole, AXName::identifier, AXName::title, AXName::minimized})
                ax.copyAttributeValue(w, name, value);
            ax.isAttributeSettable(w, AXName::size, settable);
            ax.isAttributeSettable(w, AXName::position, settable);
            for (auto name : {AXName::fullScreen, AXName::position, AXName::size})
                ax.copyAttributeValue(w, name, value);
            benchmark::DoNotOptimize(value);
        }
    }
    state.counters["windows"] = static_cast<double>(found);
}
BENCHMARK(BM_X11DiscoveryOfFiftyWindows)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_X11WindowListOfFiftyWindows(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    std::size_t listed = 0;
    for (auto _ : state) {
        auto list = d->platform->windowList().copyWindowInfo(WindowListOption::onScreenOnly |
                                                             WindowListOption::excludeDesktopElements);
        listed = list ? list->size() : 0;
        benchmark::DoNotOptimize(list);
    }
    state.counters["windows"] = static_cast<double>(listed);
}
BENCHMARK(BM_X11WindowListOfFiftyWindows)->Unit(benchmark::kMillisecond);

void BM_X11PlacementRoundTrip(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    Accessibility& ax = d->platform->accessibility();
    const AXElement w = d->platform->desktop().windowElement(d->windows.front());
    int missed = 0;
    bool flip = false;
    for (auto _ : state) {
        const Rect target = flip ? Rect(100, 120, 640, 400) : Rect(900, 500, 500, 300);
        flip = !flip;
        ax.setAttributeValue(w, AXName::position, target.origin);
        ax.setAttributeValue(w, AXName::size, target.size);
        // Until the frame reads back at the target: what a placement waits for at best.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        for (;;) {
            AXValue p, s;
            ax.copyAttributeValue(w, AXName::position, p);
            ax.copyAttributeValue(w, AXName::size, s);
            if (valueAs<Point>(p) == target.origin && valueAs<Size>(s) == target.size)
                break;
            if (std::chrono::steady_clock::now() > deadline) {
                ++missed;
                break;
            }
        }
    }
    state.counters["missed"] = missed;
}
BENCHMARK(BM_X11PlacementRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quillmar
