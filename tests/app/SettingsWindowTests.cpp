/*
 * Drives the settings window through a simulated application: building and showing it, closing it
 * when the program stops being active, and ending a shortcut recording. The tests call the
 * application directly or post program events, and run the loop until idle after posting and
 * before checking. Results are read mostly from counters and lists that the simulated parts keep.
 */
#include "support/SimApp.hpp"

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

TEST_F(SimAppTest, TheSettingsWindowIsBuiltOnceAndKeepsItsSection) {
    start();
    app().showSettings(std::nullopt);
    EXPECT_EQ(app().settingsSection.get(), SettingsSection::general);
    EXPECT_EQ(settings.spec.title, "Quillmar Settings");
    app().settingsSection = SettingsSection::shortcuts; // the user picks a section
    settings.close();
    app().showSettings(std::nullopt);
    EXPECT_EQ(app().settingsSection.get(), SettingsSection::shortcuts);
    app().showSettings(SettingsSection::about);
    EXPECT_EQ(app().settingsSection.get(), SettingsSection::about);
    // One build serves all three showSettings calls, including the one after close, while every
    // call shows the window and activates the program again.
    EXPECT_EQ(settings.builds, 1);
    EXPECT_EQ(settings.shows, 3);
    EXPECT_EQ(program.activations, 3);
}

TEST(SettingsWindow, ResigningActiveClosesItOnlyWhenNothingHoldsItOpen) {
    // Each bit of the counter is one flag, so 16 rounds cover all combinations. Only bits = 5
    // (visible 1 + trusted 4, no sheet, no keepOpen) expects a close.
    for (int bits = 0; bits < 16; ++bits) {
        const bool visible = bits & 1, sheet = bits & 2, trusted = bits & 4, keepOpen = bits & 8;
        SCOPED_TRACE(::testing::Message() << "visible " << visible << " sheet " << sheet << " trusted "
                                          << trusted << " keep open " << keepOpen);
        SimApp s;
        s.sim.desktop.setTrusted(trusted);
        s.start();
        s.app().showSettings(std::nullopt);
        s.settings.visible = visible;
        s.settings.sheet = sheet;
        s.app().keepSettingsOpen = keepOpen;
        s.program.post(ProgramEvent::resignedActive);
        s.loop.runUntilIdle();
        EXPECT_EQ(s.settings.closes, visible && !sheet && trusted && !keepOpen ? 1 : 0);
    }
}

TEST_F(SimAppTest, BecomingActiveAgainLetsTheWindowClose) {
    start();
    app().showSettings(std::nullopt);
    // This flag blocks closing on resign in the test above. Becoming active has to clear it, or a
    // later resign would leave the window open.
    app().keepSettingsOpen = true;
    program.post(ProgramEvent::becameActive);
    loop.runUntilIdle();
    EXPECT_FALSE(app().keepSettingsOpen);
}

TEST(SettingsWindow, EveryWayARecordingEndsRegistersTheHotKeysAgain) {
    struct Case {
        const char* name;
        std::function<void(SimApp&)> end;
    };
    const std::vector<Case> cases{
        {"the sheet goes away", [](SimApp& s) { s.app().setRecording(false); }},
        {"the window closes", [](SimApp& s) { s.settings.close(); }},
        {"the program resigns active", [](SimApp& s) { s.program.post(ProgramEvent::resignedActive); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimApp s;
        s.start();
        s.app().showSettings(std::nullopt);
        // Taken before recording starts, because recording empties the registrations; the same
        // number must be back however the recording ends.
        const auto registered = s.sim.hotKeys.registrations().size();
        s.app().setRecording(true);
        EXPECT_TRUE(s.sim.hotKeys.registrations().empty());
        const auto presentations = s.program.policies.size();

        c.end(s);
        s.loop.runUntilIdle();
        EXPECT_FALSE(s.app().recordingShortcut);
        EXPECT_EQ(s.sim.hotKeys.registrations().size(), registered);
        EXPECT_GT(s.program.policies.size(), presentations);
    }

    // Ending a recording that never began registers nothing.
    SimApp s;
    s.start();
    const auto unregistered = s.sim.hotKeys.unregisterCount();
    s.app().setRecording(false);
    EXPECT_EQ(s.sim.hotKeys.unregisterCount(), unregistered);
}

} // namespace
} // namespace quillmar::testing
