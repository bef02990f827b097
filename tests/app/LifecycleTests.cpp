#include "app/QuillmarApp.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/FileUserDefaults.hpp"
#include "platform/Log.hpp"
#include "services/SettingsStore.hpp"
#include "support/SimApp.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace quillmar::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(SimAppTest, StartOnATrustedDesktop) {
    const AXElement window = openWindow(100, Rect(10, 40, 600, 400));
    sim.desktop.userFocus(window);

    start();

    EXPECT_TRUE(app().trusted.get());
    ASSERT_EQ(app().displays->size(), 1u);
    ASSERT_TRUE(app().externalApp);
    EXPECT_EQ(app().externalApp->pid, 100);
    ASSERT_TRUE(app().focused.get());
    EXPECT_EQ(app().focused.get()->frame, Rect(10, 40, 600, 400));
    ASSERT_EQ(app().windows->size(), 1u);
    EXPECT_EQ(features.drag->starts, 1);
    EXPECT_EQ(settings.builds, 0);
    EXPECT_TRUE(menu->hasItem());
    EXPECT_FALSE(sim.hotKeys.registrations().empty());
    // The front application's capture and the gained trust asked once each; the debounce merged them.
    EXPECT_EQ(windowListReads(), 1u);
}

TEST_F(SimAppTest, StartOnAnUntrustedDesktopOpensTheGeneralSettings) {
    sim.desktop.setTrusted(false);
    make();
    app().settingsSection = SettingsSection::about;
    start();

    EXPECT_FALSE(app().trusted.get());
    EXPECT_EQ(settings.shows, 1);
    EXPECT_EQ(app().settingsSection.get(), SettingsSection::general);
    EXPECT_EQ(features.drag->starts, 0);
    EXPECT_EQ(windowListReads(), 0u);
}

TEST_F(SimAppTest, AfterStopNothingStartsAgain) {
    const AXElement window = openWindow(100, Rect(10, 40, 600, 400));
    const std::size_t programObservers = program.handlers.count();
    start();
    // A refresh is running its discovery and another one is pending when stop() comes.
    app().requestRefresh(true);
    sim.desktop.setCallHook([this](const SimCall& call) {
        if (call.name == AXName::windows)
            app().requestRefresh(false);
    });
    loop.runFor(150ms);
    sim.desktop.setCallHook({});
    ASSERT_TRUE(features.hover);
    features.hover->calls.clear();
    app().stop();

    EXPECT_EQ(sim.workspaceEvents.observerCount(), 0u);
    EXPECT_EQ(sim.screens.observerCount(), 0u);
    // The settings window, whose observers stay, was never built: every program observer is gone.
    ASSERT_EQ(settings.builds, 0);
    EXPECT_EQ(program.handlers.count(), programObservers);
    EXPECT_TRUE(sim.hotKeys.registrations().empty());
    EXPECT_FALSE(sim.hotKeys.handlerInstalled());
    EXPECT_FALSE(menu->hasItem());
    EXPECT_EQ(features.drag->stops, 1);
    EXPECT_EQ(features.hover->calls,
              (std::vector<std::string>{"clearGroups", "dismiss", "updateMonitoring"}));

    loop.runUntilIdle(); // the disconnect
    EXPECT_EQ(sim.desktop.observerCount(), 0u);
    const auto calls = sim.desktop.calls().size();
    sim.desktop.userFocus(window);
    sim.workspaceEvents.post(WorkspaceEvent::applicationActivated);
    sim.workspaceEvents.post(WorkspaceEvent::applicationLaunched);
    sim.desktop.post(window, AXName::moved);
    sim.screens.add(SimApp::screen(2, Rect(1440, 0, 800, 600)));
    app().requestRefresh(true);
    app().updateFocus();
    loop.runFor(10s);

    // No discovery, no focus query, no observer made again.
    EXPECT_EQ(sim.desktop.calls().size(), calls);
    EXPECT_EQ(app().displays->size(), 1u);
    EXPECT_EQ(loop.liveTasks(), 0u);
}

TEST_F(SimAppTest, ReopeningOpensTheSettingsOnlyOnceLaunchingFinished) {
    QuillmarApp entry(sim.bundle(), ports());
    program.post(ProgramEvent::reopen);
    loop.runUntilIdle();
    EXPECT_EQ(settings.shows, 0);

    entry.applicationDidFinishLaunching();
    program.post(ProgramEvent::reopen);
    loop.runUntilIdle();
    EXPECT_EQ(settings.shows, 1);

    program.post(ProgramEvent::willTerminate);
    loop.runUntilIdle();
    EXPECT_EQ(sim.workspaceEvents.observerCount(), 0u);
    EXPECT_EQ(sim.screens.observerCount(), 0u);
}

// The program saves on a thread of its own; a change made just before it ends is still stored.
TEST_F(SimAppTest, TheProgramsLastChangeIsStoredWhenItEnds) {
    {
        QuillmarApp entry(sim.bundle(), ports());
        entry.applicationDidFinishLaunching();
        entry.coordinator().updatePreferences([](Preferences& p) { p.gap = 21; });
        program.post(ProgramEvent::willTerminate);
        loop.runUntilIdle();
    }
    MemoryLog log;
    EXPECT_EQ(SettingsStore(sim.defaults, log).load().gap, 21);
}

// A settings folder whose saves, once armed, stay a while between writing the new file and moving
// it into place, so that the program can end in the middle of one.
struct SlowSaves : FileUserDefaults {
    using FileUserDefaults::FileUserDefaults;
    std::atomic<bool> slow{false};
    std::atomic<bool> moving{false};

protected:
    bool move(const std::filesystem::path& from, const std::filesystem::path& to, Move how) override {
        if (slow) {
            moving = true;
            std::this_thread::sleep_for(300ms);
        }
        return FileUserDefaults::move(from, to, how);
    }
};

// Qt ends the program with exit() when its own X connection breaks, and the program's objects are never
// destroyed: the change being written is finished first, whole, and no temporary file is left.
TEST_F(SimAppTest, AChangeBeingWrittenWhenTheProgramExitsIsFinishedFirst) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmar-exit-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = std::filesystem::path(pattern) / "quillmar";
    EXPECT_EXIT(
        {
            SlowSaves defaults(folder);
            QuillmarApp entry(sim.bundle().withDefaults(defaults), ports());
            entry.applicationDidFinishLaunching();
            entry.coordinator().finishSavingSettings();
            defaults.slow = true;
            entry.coordinator().updatePreferences([](Preferences& p) { p.gap = 21; });
            while (!defaults.moving)
                std::this_thread::sleep_for(1ms);
            std::exit(1);
        },
        ::testing::ExitedWithCode(1), "");

    FileUserDefaults after(folder);
    MemoryLog log;
    EXPECT_EQ(SettingsStore(after, log).load().gap, 21);
    EXPECT_TRUE(log.lines.empty()); // no temporary file left to remove
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Quillmar.localConfiguration"});
    std::filesystem::remove_all(pattern);
}

} // namespace
} // namespace quillmar::testing
