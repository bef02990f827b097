#pragma once

// The coordinator on the Qt loop over the whole X11 bundle, with recording ports above it.

#include "X11LoopFixture.hpp"

#include "app/AppCoordinator.hpp"
#include "app/RefreshLoop.hpp"
#include "platform/x11/X11MonitorAreas.hpp"
#include "platform/x11/X11RootState.hpp"
#include "support/SimAppPorts.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace quillmar::x11test {

using quillmar::testing::RecordingFeatures;
using quillmar::testing::RecordingProgramHost;
using quillmar::testing::RecordingSettingsHost;
using quillmar::testing::RecordingStatusMenu;
using quillmar::testing::ScriptedDialogs;

struct Ports {
    explicit Ports(Loop& loop) : program(loop), dialogs(loop) {}

    AppPorts app() {
        return AppPorts{
            program,  settings,  [](AppCoordinator&) { return std::make_unique<RecordingStatusMenu>(true); },
            features, localizer, dialogs};
    }

    Localizer localizer;
    RecordingProgramHost program;
    RecordingSettingsHost settings;
    RecordingFeatures features;
    ScriptedDialogs dialogs;
};

class X11Coordinator : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(bundle->complete());
        ports = std::make_unique<Ports>(*loop);
    }

    void TearDown() override {
        if (coordinator)
            coordinator->stop();
        coordinator.reset();
        ports.reset();
        LoopTest::TearDown();
    }

    AppCoordinator& startCoordinator() {
        coordinator = std::make_unique<AppCoordinator>(*bundle, ports->app());
        coordinator->start();
        settled();
        return *coordinator;
    }

    // The server and the manager are done, the coordinator has heard of it, and its refresh (after its
    // debounce) and what that placed have finished.
    void settled() {
        barrier();
        EXPECT_TRUE(loop->runUntil(
            [&] { return !coordinator->refreshLoop().scheduled() && !coordinator->busy.get(); },
            std::chrono::seconds(5)))
            << "the coordinator never went idle";
    }

    std::optional<ManagedWindow> listed(const std::string& title) {
        for (const ManagedWindow& w : coordinator->windows.get())
            if (w.title == title)
                return w;
        return std::nullopt;
    }

    // The outer frame as the server has it, in the global space (origin at the primary's corner).
    Rect frameOf(xcb_window_t w) {
        auto info = readWindow(*x, w, X11Fields::geometry);
        const Point origin = primaryOrigin(*x);
        return info ? info->frame().offsetBy(-origin.x, -origin.y) : Rect::null();
    }

    // The client's own size, as the server has it.
    Size clientSizeOf(xcb_window_t w) {
        const auto info = readWindow(*x, w, X11Fields::geometry);
        return info ? info->client.size : Size{};
    }

    // Activates the started window by another client, as a user's click would, and waits until the
    // coordinator knows its application is in front and lists the window.
    bool activateListed(const Started& started, const std::string& title) {
        if (run({"xdotool", "windowactivate", "--sync", std::to_string(started.window)}) != 0)
            return false;
        return loop->runUntil(
            [&] {
                return coordinator->externalApp && coordinator->externalApp->pid == started.process->pid() &&
                       listed(title);
            },
            std::chrono::seconds(2));
    }

    xcb_window_t active() { return readRootState(*x).active; }
    std::optional<std::uint32_t> desktop() { return readRootState(*x).currentDesktop; }

    std::unique_ptr<Ports> ports;
    std::unique_ptr<AppCoordinator> coordinator;
};

} // namespace quillmar::x11test
