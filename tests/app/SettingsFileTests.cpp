/*
 * Checks the commands that export, import and reset the settings, along with the notice about
 * failed saving and the login item. A command opens a panel or an alert and returns; the answer
 * arrives through the loop, and only then are files, settings, storage and the status message
 * touched. The tests therefore queue the answers, give the command, run the loop and compare all
 * four. An import replaces the record as a whole or leaves it alone. Only one dialog can be open
 * at a time, and an answer may come after the coordinator is gone.
 */
#include "services/SettingsStore.hpp"
#include "support/SimApp.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace quillmar::testing {
namespace {

// The answer of both panels and the key in the simulated file system, so an exported file can be
// imported again without further setup.
const std::filesystem::path exported = "/home/user/Quillmar Settings.json";
// Every file that is refused gives this one message, whatever is wrong with it.
const std::string invalid = "That file is not a valid Quillmar settings export.";

// A record unlike the defaults in several places, as a file would bring it.
Preferences customised() {
    Preferences p;
    p.gap = 2;
    p.showMenu = false;
    p.workspaces.push_back(Workspace::make("Office", Tiling::columns, std::nullopt, {}, {}));
    p.rules.push_back(PlacementRule{.bundle = "test.app7"});
    p.shortcuts.erase("switcher");
    return p;
}

// Gives the very bytes an export of this record would write, using a throwaway store. Only records
// that can be written may be passed, since value() has nothing to return for the others.
std::string envelope(const Preferences& p) {
    MemoryUserDefaults defaults;
    MemoryLog log;
    return SettingsStore(defaults, log).exportData(p).value();
}

TEST(SettingsFile, EachAnswerHasItsMessageAndItsEffect) {
    // What a command leaves behind: the settings and stored bytes as they were with no observer
    // called, the imported record, or the defaults. The last two must arrive as a single change
    // and be saved.
    enum class Outcome { unchanged, fromFile, defaults };
    using Command = void (AppCoordinator::*)();
    struct Case {
        const char* name;
        // Runs after the start but before the settings are recorded for comparison, so what it
        // changes counts as the state before the command.
        std::function<void(SimApp&)> arrange;
        Command command;
        std::optional<std::filesystem::path> file; // the panel's answer; for the alert, unused
        // The index of the button pressed in the alert, 0 for Reset and 1 for Cancel. None means
        // the alert was closed without a choice, which must act like Cancel.
        std::optional<std::size_t> button;
        std::string message;
        Outcome outcome;
        bool written = false; // the export file holds the current settings
    };
    const auto none = [](SimApp&) {};
    // The returned function holds its own copy of the bytes, because it is called long after this
    // one has returned.
    const auto file = [](std::string bytes) {
        return [bytes](SimApp& s) { s.sim.files.contents[exported] = bytes; };
    };
    const std::string valid = envelope(customised());
    std::string version2 = valid;
    // Only the digit is changed: the text searched for is 12 characters long and is replaced by
    // one of the same length. The version is thus the only reason to refuse the file. The position
    // is checked first, because replacing at npos would throw.
    const auto version = version2.find("\"version\": 1");
    ASSERT_NE(version, std::string::npos);
    version2.replace(version, 12, "\"version\": 2");
    // Some files come close to being accepted. The oversized one is a valid export followed by
    // spaces, which JSON allows, so only its length speaks against it. The NUL is appended
    // separately, since a string made from a literal would end there. The 100000 nested lists must
    // not exhaust the stack: the envelope is sound, so the import succeeds, but its rules are
    // unusable and nothing else is given, which leaves the defaults.
    const std::vector<Case> cases{
        {"export written",
         none,
         &AppCoordinator::exportSettings,
         exported,
         {},
         "Settings exported.",
         Outcome::unchanged,
         true},
        {"export cancelled", none, &AppCoordinator::exportSettings, std::nullopt, {}, "", Outcome::unchanged},
        {"export write failed",
         [](SimApp& s) { s.sim.files.writeFailure = "Permission denied"; },
         &AppCoordinator::exportSettings,
         exported,
         {},
         "Export failed: Permission denied",
         Outcome::unchanged},
        {"export of a record that cannot be written",
         [](SimApp& s) {
             // JSON has no number for infinity, so there is nothing to export. The user chose a
             // file, yet neither a file nor a message is expected.
             s.app().updatePreferences(
                 [](Preferences& p) { p.gap = std::numeric_limits<double>::infinity(); });
         },
         &AppCoordinator::exportSettings,
         exported,
         {},
         "",
         Outcome::unchanged},
        {"import",
         file(valid),
         &AppCoordinator::importSettings,
         exported,
         {},
         "Settings imported.",
         Outcome::fromFile},
        {"import cancelled",
         file(valid),
         &AppCoordinator::importSettings,
         std::nullopt,
         {},
         "",
         Outcome::unchanged},
        {"import of a missing file",
         none,
         &AppCoordinator::importSettings,
         exported,
         {},
         invalid,
         Outcome::unchanged},
        {"import of version 2",
         file(version2),
         &AppCoordinator::importSettings,
         exported,
         {},
         invalid,
         Outcome::unchanged},
        {"import of a version in words",
         file(R"({"version": "1", "preferences": {}})"),
         &AppCoordinator::importSettings,
         exported,
         {},
         invalid,
         Outcome::unchanged},
        {"import of a bare record",
         file(R"({"gap": 2})"),
         &AppCoordinator::importSettings,
         exported,
         {},
         invalid,
         Outcome::unchanged},
        {"import of a list as the record",
         file(R"({"version": 1, "preferences": []})"),
         &AppCoordinator::importSettings,
         exported,
         {},
         invalid,
         Outcome::unchanged},
        {"import of text",
         file("gap = 2\n"),
         &AppCoordinator::importSettings,
         exported,
         {},
         invalid,
         Outcome::unchanged},
        {"import of an empty file",
         file(""),
         &AppCoordinator::importSettings,
         exported,
         {},
         invalid,
         Outcome::unchanged},
        {"import with a NUL byte",
         file(std::string(R"({"version": 1, "preferences": {"gap": 2}})") + '\0'),
         &AppCoordinator::importSettings,
         exported,
         {},
         invalid,
         Outcome::unchanged},
        {"import nested beyond reason",
         file(R"({"version": 1, "preferences": {"rules": )" + std::string(100000, '[') +
              std::string(100000, ']') + "}}"),
         &AppCoordinator::importSettings,
         exported,
         {},
         "Settings imported.",
         Outcome::defaults},
        {"import of a file over the size limit",
         file(valid + std::string(Files::maximumSize, ' ')),
         &AppCoordinator::importSettings,
         exported,
         {},
         invalid,
         Outcome::unchanged},
        {"reset", none, &AppCoordinator::resetSettings, {}, 0, "Settings reset.", Outcome::defaults},
        {"reset cancelled", none, &AppCoordinator::resetSettings, {}, 1, "", Outcome::unchanged},
        {"reset alert closed",
         none,
         &AppCoordinator::resetSettings,
         {},
         std::nullopt,
         "",
         Outcome::unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimApp s;
        // Saved before the start, so that the application loads a record that differs from the
        // defaults. Otherwise a reset would have nothing to change.
        SettingsStore(s.sim.defaults, s.sim.log).save(customised());
        s.start();
        c.arrange(s);
        // Cleared after the start and the arrangement, so that any text found later comes from the
        // command.
        s.app().message = "";
        const Preferences before = s.app().preferences();
        const auto storedBefore = s.sim.defaults.data(SettingsStore::key);
        // Counts the observer's calls. An import or reset that changed the settings piece by piece
        // would give more than 1.
        int changes = 0;
        const Subscription counting = s.app().observePreferences([&](const Preferences&) { ++changes; });

        // Both answers are queued for every case; a command takes the kind it asks for and the
        // other is left over.
        s.dialogs.files.push_back(c.file);
        s.dialogs.buttons.push_back(c.button);
        (s.app().*c.command)();
        // The answer must not be handled inside the command itself, even though it is already
        // waiting in the queue.
        EXPECT_EQ(s.app().message.get(), "") << "answered before the user";
        s.loop.runUntilIdle();

        EXPECT_EQ(s.app().message.get(), c.message);
        switch (c.outcome) {
        case Outcome::unchanged:
            EXPECT_EQ(changes, 0);
            EXPECT_EQ(s.app().preferences(), before);
            EXPECT_EQ(s.sim.defaults.data(SettingsStore::key), storedBefore);
            break;
        case Outcome::fromFile:
            EXPECT_EQ(changes, 1);
            EXPECT_EQ(s.app().preferences(), SettingsStore(s.sim.defaults, s.sim.log).importData(valid));
            // Reads storage again with a new store, which proves that the change was saved and not
            // just held in memory.
            EXPECT_EQ(SettingsStore(s.sim.defaults, s.sim.log).load(), s.app().preferences());
            break;
        case Outcome::defaults:
            EXPECT_EQ(changes, 1);
            // The record at the start had one workspace and one rule, so empty lists show that it
            // was replaced and not merged.
            EXPECT_EQ(s.app().preferences().workspaces.size(), 0u);
            EXPECT_EQ(s.app().preferences().rules.size(), 0u);
            EXPECT_EQ(SettingsStore(s.sim.defaults, s.sim.log).load(), s.app().preferences());
            break;
        }
        const auto found = s.sim.files.contents.find(exported);
        if (c.written) {
            ASSERT_NE(found, s.sim.files.contents.end());
            // Compared byte for byte with a fresh export of the settings as they are now.
            EXPECT_EQ(found->second, envelope(s.app().preferences()));
        } else if (c.command == &AppCoordinator::exportSettings) {
            // Checked for exports alone: in the import cases the file may be there because the
            // case itself put it there.
            EXPECT_EQ(found, s.sim.files.contents.end());
        }
    }
}

TEST_F(SimAppTest, PanelsAndTheAlertAreTheOnesAsked) {
    start();
    app().exportSettings();
    app().importSettings(); // the save panel is still open: nothing
    // Like the import before it, this is ignored and not queued. The counts further down would
    // otherwise include a second open panel or alert.
    app().resetSettings();
    ASSERT_EQ(dialogs.savePanels.size(), 1u);
    EXPECT_EQ(dialogs.savePanels[0], (SavePanel{"Quillmar Settings.json", FileKind::json}));
    EXPECT_TRUE(dialogs.openPanels.empty());
    EXPECT_TRUE(dialogs.alerts.empty());
    // Cancelling closes the panel, and only then can the next command open its own.
    dialogs.answerFile(std::nullopt);

    app().importSettings();
    dialogs.answerFile(std::nullopt);
    app().resetSettings();
    EXPECT_EQ(dialogs.openPanels, std::vector<OpenPanel>{OpenPanel{FileKind::json}});
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    // The order of the buttons matters, because an answer is given as an index: 0 must be Reset
    // and 1 Cancel.
    EXPECT_EQ(dialogs.alerts[0], (Alert{"Reset all Quillmar settings?",
                                        "Shortcuts, layouts, workspaces, rules and groups return to their "
                                        "defaults. This cannot be undone.",
                                        {{"Reset", true}, {"Cancel", false}}}));
    // The coordinator goes while the alert is open; the late answer finds nothing to do.
    coordinator.reset();
    dialogs.answerButton(0);
}

TEST_F(SimAppTest, ExportThenImportLeavesTheSettingsAsTheyWere) {
    SettingsStore(sim.defaults, sim.log).save(customised());
    start();
    const Preferences before = app().preferences();
    // Two answers for two commands: the first is where the export writes, the second is what the
    // import reads.
    dialogs.files = {exported, exported};
    app().exportSettings();
    loop.runUntilIdle();
    app().importSettings();
    loop.runUntilIdle();
    // Without this check the test would also pass if the import had done nothing, since the
    // settings are expected to be equal anyway.
    EXPECT_EQ(app().message.get(), "Settings imported.");
    EXPECT_EQ(app().preferences(), before);
}

TEST_F(SimAppTest, ImportingNoShortcutsUnregistersEveryHotKey) {
    start();
    // There must be hot keys to begin with, or finding none at the end would prove nothing.
    ASSERT_FALSE(sim.hotKeys.registrations().empty());
    Preferences none;
    // The rest of the record keeps its default values, so the import changes the shortcuts alone.
    // An empty list is taken as the user's wish and is not filled up with the defaults again.
    none.shortcuts.clear();
    sim.files.contents[exported] = envelope(none);
    dialogs.files = {exported};
    app().importSettings();
    loop.runUntilIdle();
    EXPECT_TRUE(app().preferences().shortcuts.empty());
    EXPECT_TRUE(sim.hotKeys.registrations().empty());
}

TEST_F(SimAppTest, ResetLeavesWhatLivesOutsideTheRecord) {
    SettingsStore(sim.defaults, sim.log).save(customised());
    openWindow(100, Rect(10, 40, 300, 300));
    start();
    // Moves the record away from the defaults in both directions: with the customised record there
    // are now two workspaces and three rules to remove, and no layouts, so that the built-in ones
    // have to come back.
    app().updatePreferences([](Preferences& p) {
        p.workspaces.push_back(Workspace::make("Home", Tiling::grid, std::nullopt, {}, {}));
        p.rules.push_back(PlacementRule{.bundle = "test.app8"});
        p.rules.push_back(PlacementRule{.bundle = "test.app9"});
        p.layouts.clear();
    });
    app().automatic = true;
    // A stack of a listed window: the refresh the reset asks for keeps it.
    app().groups = {WindowGroup{.name = "Stack", .members = {app().windows.get().at(0).id}}};
    sim.loginItem.state = LoginItemStatus::enabled;
    dialogs.buttons = {0};
    app().resetSettings();
    loop.runUntilIdle();
    // The whole record equals a newly made one. The checks after it concern the automatic mode,
    // the stack and the login item, which are not part of the record and must survive.
    EXPECT_EQ(app().preferences(), Preferences{});
    EXPECT_EQ(app().preferences().layouts.size(), 6u);
    EXPECT_TRUE(app().automatic.get());
    EXPECT_EQ(app().groups->size(), 1u);
    EXPECT_EQ(sim.loginItem.state, LoginItemStatus::enabled);
}

// When the settings can no longer be saved (a version another program stored cannot be backed up, or
// the stored settings could neither be read nor backed up at start), the settings window keeps saying so
// for the rest of the run: the statuses of later commands show beside it, and dismissing them leaves it.
// What is stored stays.
TEST(SettingsFile, TheWindowKeepsSayingThatSettingsAreNotSaved) {
    const std::string backupKey(SettingsStore::backupKey);
    const std::string key(SettingsStore::key);
    const struct {
        const char* name;
        // Saving can fail from the start or only later, so each case has one step before the
        // application loads its settings and one while it is running.
        std::function<void(SimApp&)> beforeStart;
        std::function<void(SimApp&)> afterStart;
        std::string stored; // what the key holds at the end
        std::string notice;
    } cases[] = {
        {"another program's version cannot be backed up", [](SimApp&) {},
         [&](SimApp& s) {
             // Another program replaces the stored value while this one runs. Its version would
             // first have to be copied to a second key, which refuses the write, so overwriting it
             // would lose it.
             s.sim.defaults.storeElsewhere(key, "theirs");
             s.sim.defaults.refuseWrites(SettingsStore::otherVersionKey);
         },
         "theirs",
         "Settings are not being saved: another program changed Quillmar.localConfiguration, and its version "
         "could not be backed up. Export your settings to keep them, then restart Quillmar, which loads that "
         "version."},
        {"unreadable at start and no backup possible",
         [&](SimApp& s) {
             // The stored text cannot be read as settings, and with the backup refused as well it
             // must stay where it is.
             s.sim.defaults.setData(key, "not settings");
             s.sim.defaults.refuseWrites(backupKey);
         },
         [](SimApp&) {}, "not settings",
         "Settings are not being saved: the stored settings in Quillmar.localConfiguration could not be read "
         "or backed up, and are kept as they are. Repair or move that file, then restart Quillmar."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimApp s;
        c.beforeStart(s);
        // Gives the snap below a window to act on, so that it succeeds and reports a status of its
        // own.
        s.sim.desktop.userFocus(s.openWindow(100, Rect(100, 100, 600, 400), "w"));
        s.start();
        c.afterStart(s);
        // The change makes the application try to save, which is when the first case finds the
        // foreign version.
        s.app().updatePreferences([](Preferences& p) { p.gap = 17; });
        s.loop.runUntilIdle();
        EXPECT_EQ(s.app().savingNotice.get(), c.notice);

        s.app().snap(Snap::left);
        s.loop.runUntilIdle();
        EXPECT_EQ(s.app().message.get(), "Window placed.");
        // The status and the notice are separate values, so the success message does not replace
        // the warning.
        EXPECT_EQ(s.app().savingNotice.get(), c.notice);

        s.app().message = ""; // dismissed
        // Another change after the dismissal makes a further attempt to save. The notice has to
        // remain, and the stored value must still not be overwritten.
        s.app().updatePreferences([](Preferences& p) { p.gap = 18; });
        s.loop.runUntilIdle();
        EXPECT_EQ(s.app().savingNotice.get(), c.notice);
        EXPECT_EQ(s.sim.defaults.data(key), c.stored);
    }
}

TEST_F(SimAppTest, LoginStatesAndTheirMessages) {
    start();
    // The state is what the system reports before the command and the status what the application
    // shows after it. A failure leaves the two equal and puts its text into the message. Waiting
    // for approval is not a failure: the registration went through, and the message tells the user
    // what to do next.
    const struct {
        const char* name;
        LoginItemStatus state;
        bool approvalNeeded;
        std::optional<std::string> failure;
        bool enable;
        LoginItemStatus status;
        std::string message;
    } cases[] = {
        {"registered", LoginItemStatus::notRegistered, false, {}, true, LoginItemStatus::enabled, ""},
        {"waiting for approval",
         LoginItemStatus::notRegistered,
         true,
         {},
         true,
         LoginItemStatus::requiresApproval,
         "Approve Quillmar in System Settings → Login Items."},
        {"registration failed", LoginItemStatus::notRegistered, false, "the folder is read-only", true,
         LoginItemStatus::notRegistered, "Login item registration failed: the folder is read-only"},
        {"unregistered", LoginItemStatus::enabled, false, {}, false, LoginItemStatus::notRegistered, ""},
        {"unregistering failed", LoginItemStatus::enabled, false, "busy", false, LoginItemStatus::enabled,
         "Login item registration failed: busy"},
        {"program not found", LoginItemStatus::notFound, false, "no program", true, LoginItemStatus::notFound,
         "Login item registration failed: no program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one running application, so each sets every input again and nothing is
        // left over from the one before.
        sim.loginItem.state = c.state;
        sim.loginItem.approvalNeeded = c.approvalNeeded;
        sim.loginItem.failure = c.failure;
        // Starts from a status that differs from the expected one in every case, so the check
        // passes only if the command reads the state anew, even after a failure.
        app().loginStatus =
            LoginItemStatus::notFound == c.state ? LoginItemStatus::notRegistered : LoginItemStatus::notFound;
        app().message = "";
        app().setLogin(c.enable);
        // Checked without running the loop, since the status and the message are set before the
        // call returns.
        EXPECT_EQ(app().loginStatus.get(), c.status);
        EXPECT_EQ(app().message.get(), c.message);
    }
}

} // namespace
} // namespace quillmar::testing
