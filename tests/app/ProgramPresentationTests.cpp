/*
 * Drives the tray item and the settings window without a coordinator: the record, the published
 * values and the recording hosts belong to the fixture, and the tests read what the hosts were
 * asked to do. One test goes through start, the offer of a way to the settings, and stop; the
 * other opens the window and sends the program's active and inactive events.
 */
#include "app/ProgramPresentation.hpp"
#include "runtime/VirtualLoop.hpp"
#include "support/SimAppPorts.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace quillmar::testing {
namespace {

// The part alone, over a record and published values of its own.
struct PresentationPart {
    VirtualLoop loop;
    RecordingProgramHost program{loop};
    RecordingSettingsHost settings;
    MemoryLog log;
    Preferences record;
    Published<std::map<std::string, std::string>> shortcutErrors;
    Published<bool> trusted{true};
    Published<SettingsSection> section{SettingsSection::general};
    bool keepOpen = false;
    int closings = 0;
    // Declared last because it is built from the members above and its callbacks capture the
    // fixture. `keepOpen` is shared with the part, which clears it when the program becomes
    // active.
    ProgramPresentation part{program, settings, log,
                             PresentationView{[this]() -> const Preferences& { return record; },
                                              shortcutErrors, trusted, section, keepOpen,
                                              [this] { settings.builds++; }, [this] { ++closings; }}};
};

const Shortcut settingsKeys{43, 0x100, "⌘,"};

TEST(ProgramPresentation, TheTrayItemShowsWhenAskedForOrWhenItIsTheOnlyWayToTheSettings) {
    // Without a tray the window opens only if the item is wanted, be it by preference or because
    // the shortcut failed. With the item off and a working shortcut nothing opens.
    const struct {
        const char* name;
        bool showMenu;
        bool settingsBound;
        bool settingsFailed;
        bool tray;
        bool item;            // the item is asked for
        int settingsShows;    // the window opens instead of a missing tray
        const char* why = ""; // what the log says then
    } cases[] = {
        {"asked for", true, true, false, true, true, 0},
        {"not asked for, the shortcut works", false, true, false, true, false, 0},
        {"no settings shortcut", false, false, false, true, true, 0},
        {"the settings shortcut failed", false, true, true, true, true, 0},
        {"asked for, no tray", true, true, false, false, true, 1, "\"Show tray icon\""},
        {"not asked for, no tray", false, true, false, false, false, 0},
        {"the settings shortcut failed, no tray", false, true, true, false, true, 1,
         "could not be registered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PresentationPart f;
        f.record.showMenu = c.showMenu;
        f.record.showDock = false;
        // The default record already binds this shortcut, so it is removed first and put back only
        // in the cases that want it.
        f.record.shortcuts.erase("settings");
        if (c.settingsBound)
            f.record.shortcuts["settings"] = settingsKeys;
        if (c.settingsFailed)
            f.shortcutErrors = std::map<std::string, std::string>{{"settings", "taken"}};
        auto menu = std::make_unique<RecordingStatusMenu>(c.tray);
        // Taken before the menu moves into the part. The reference is still read after stop(), so
        // the part has to keep the menu object until it is destroyed itself.
        RecordingStatusMenu& item = *menu;
        f.part.start(std::move(menu));
        f.part.offerWayToSettings();
        EXPECT_EQ(item.calls.back(), c.item);
        EXPECT_EQ(f.settings.shows, c.settingsShows);
        // Each time the window opens in place of the tray, one line is logged, so the same number
        // serves for both. An assertion guards the access to the first line below.
        ASSERT_EQ(f.log.lines.size(), static_cast<std::size_t>(c.settingsShows));
        if (c.settingsShows) {
            EXPECT_EQ(f.log.lines[0].level, LogLevel::info);
            EXPECT_NE(f.log.lines[0].message.find(c.why), std::string::npos) << f.log.lines[0].message;
        }
        EXPECT_EQ(f.program.policies.back(), ActivationPolicy::accessory);

        f.part.stop();
        EXPECT_FALSE(item.hasItem());
    }
}

TEST(ProgramPresentation, TheSettingsWindowIsBuiltOnceAndClosesWhenTheProgramResignsActive) {
    PresentationPart f;
    f.part.showSettings(SettingsSection::shortcuts);
    // Without a section the window comes to the front again at the one chosen before.
    f.part.showSettings(std::nullopt);
    EXPECT_EQ(f.settings.builds, 1);
    EXPECT_EQ(f.settings.shows, 2);
    EXPECT_EQ(f.program.activations, 2);
    EXPECT_EQ(f.section.get(), SettingsSection::shortcuts);

    // What keeps it open when the program resigns active.
    const struct {
        const char* name;
        void (*keep)(PresentationPart&);
    } keeping[] = {
        {"a sheet", [](PresentationPart& part) { part.settings.sheet = true; }},
        {"no trust", [](PresentationPart& part) { part.trusted = false; }},
        {"the user", [](PresentationPart& part) { part.keepOpen = true; }},
    };
    // The cases share one window. Sheet and trust are put back after each, but the user's hold is
    // left on for the step below, so that case has to come last.
    for (const auto& c : keeping) {
        SCOPED_TRACE(c.name);
        c.keep(f);
        f.program.handlers.call(ProgramEvent::resignedActive);
        EXPECT_TRUE(f.settings.visible);
        f.settings.sheet = false;
        f.trusted = true;
    }
    // Becoming active again ends the user's hold.
    f.program.handlers.call(ProgramEvent::becameActive);
    EXPECT_FALSE(f.keepOpen);
    f.program.handlers.call(ProgramEvent::resignedActive);
    EXPECT_FALSE(f.settings.visible);
    // One closing in all: the three resignations that were held off must not have reported any.
    EXPECT_EQ(f.closings, 1);
}

} // namespace
} // namespace quillmar::testing
