/*
 * Drives the settings part through scripted dialogs and a store whose save result the test picks,
 * then checks the record, the messages and the notice about unsaved settings. An export or import
 * takes two steps: the call opens a panel, and the scripted answer carries the work on. Failed
 * saves take another path: the store gets the result from the defaults, and the notice is read
 * once the loop is idle. The part reaches the preferences through two callbacks, so the fixture
 * can count replacements.
 */
#include "app/CoordinatorSettingsFile.hpp"
#include "platform/Log.hpp"
#include "platform/sim/SimFiles.hpp"
#include "runtime/VirtualLoop.hpp"
#include "support/SimAppPorts.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace quillmar::testing {
namespace {

// A store whose saves end as the test says, kept in files as on disk.
struct ScriptedDefaults final : UserDefaults {
    // Each conditional save returns this value until the test sets another, so a test sets it
    // before calling save. It starts as a plain success with no path and no refusal.
    Written next{Write::written, {}, {}};
    Stored read(std::string_view) const override { return {}; }
    bool setData(std::string_view, std::string_view) override { return true; }
    bool moveData(std::string_view, std::string_view) override { return false; }
    std::optional<std::string> keepData(std::string_view, std::string_view) override { return std::nullopt; }
    Written setDataUnlessChanged(std::string_view, std::string_view, std::string_view) override {
        return next;
    }
    // The notices quote this path, so the texts expected below depend on it: the key
    // "Quillmar.localConfiguration" gives
    // "/home/user/.config/quillmar/Quillmar.localConfiguration".
    std::string location(std::string_view key) const override {
        return "/home/user/.config/quillmar/" + std::string(key);
    }
};

// The part alone, over a record of its own: what it needs of the coordinator is the record, the
// message and the notice that settings are not saved.
struct SettingsFilePart {
    // Members are built in this order, so the loop has to come before the dialogs that take it,
    // and the defaults and log before the store.
    VirtualLoop loop;
    ScriptedDialogs dialogs{loop};
    SimFiles files;
    ScriptedDefaults defaults;
    MemoryLog log;
    SettingsStore store{defaults, log};
    Localizer localizer;
    Preferences record;
    // Counts calls to the replacing callback, which shows a replacement even when the new values
    // equal the old ones.
    int replaced = 0;
    Published<std::string> message;
    Published<std::string> savingNotice;
    // Held by pointer so that a test can destroy the part while a dialog still waits for its
    // answer. Being last, it is also destroyed before the objects it was given.
    std::unique_ptr<CoordinatorSettingsFile> part = std::make_unique<CoordinatorSettingsFile>(
        loop, dialogs, files, store, localizer,
        SettingsFileView{[this]() -> const Preferences& { return record; },
                         [this](Preferences value) {
                             record = std::move(value);
                             ++replaced;
                         },
                         message, savingNotice});
};

TEST(CoordinatorSettingsFile, OnePanelAtATimeAndAnAnswerAfterThePartIsGoneDoesNothing) {
    SettingsFilePart f;
    f.part->exportSettings();
    ASSERT_TRUE(f.part->dialogOpen());
    // The export panel is still unanswered, so neither of these calls may open anything: one save
    // panel, no open panel and no alert.
    f.part->importSettings();
    f.part->resetSettings();
    EXPECT_EQ(f.dialogs.savePanels.size(), 1u);
    EXPECT_TRUE(f.dialogs.openPanels.empty());
    EXPECT_TRUE(f.dialogs.alerts.empty());

    // An answer without a file is a cancelled panel: it frees the part for the next dialog and
    // writes nothing.
    f.dialogs.answerFile(std::nullopt);
    EXPECT_FALSE(f.part->dialogOpen());
    EXPECT_TRUE(f.files.writes.empty());

    f.record.gap = 3;
    f.part->resetSettings();
    // The reset's alert is still waiting here. Its answer arrives after the part is destroyed and
    // must not reach the record.
    f.part.reset();
    f.dialogs.answerButton(0);
    EXPECT_EQ(f.replaced, 0);
    EXPECT_EQ(f.record.gap, 3);
}

TEST(CoordinatorSettingsFile, AnExportReadsTheRecordAtTheAnswerAndImportsBackIntoTheCoordinator) {
    SettingsFilePart f;
    const std::filesystem::path file = "/home/user/out.json";
    f.part->exportSettings();
    f.record.gap = 7; // changed while the panel was open
    f.dialogs.answerFile(file);
    EXPECT_EQ(f.message.get(), "Settings exported.");

    // Puts the record back to its defaults, so that the gap of 7 has to return through the
    // exported file.
    f.record = Preferences{};
    f.part->importSettings();
    f.dialogs.answerFile(file);
    EXPECT_EQ(f.replaced, 1);
    EXPECT_EQ(f.record.gap, 7);
    EXPECT_EQ(f.message.get(), "Settings imported.");
}

// Each way a save can fail has a notice that names the file and what to do; a refused save's notice goes
// with the next save that works, while one that says saving stopped stays.
TEST(CoordinatorSettingsFile, TheNoticeNamesTheFileAndWhatToDoUntilASaveWorks) {
    using Write = UserDefaults::Write;
    using Cause = UserDefaults::Refusal::Cause;
    const std::string file = "/home/user/.config/quillmar/Quillmar.localConfiguration";
    // Builds a refused save. The description is left empty for the causes with a wording of their
    // own; Cause::other passes its text on, as "Input/output error" does below.
    const auto refused = [](Cause cause, std::string description = {}) {
        return UserDefaults::Written{Write::refused, {}, {cause, std::move(description)}};
    };
    const auto couldNotSave = [&](const std::string& why) {
        return "Settings could not be saved to " + file + ": " + why +
               ". Make that folder writable or free some disk space; the next change is saved again.";
    };
    const struct {
        UserDefaults::Written save;
        std::string notice;
        bool staysAfterASaveWorks;
    } cases[] = {
        {refused(Cause::readOnly), couldNotSave("the folder is read-only"), false},
        {refused(Cause::full), couldNotSave("the disk is full"), false},
        {refused(Cause::denied), couldNotSave("permission denied"), false},
        {refused(Cause::other, "Input/output error"), couldNotSave("Input/output error"), false},
        {{Write::changedElsewhere, {}, {}},
         "Settings could not be saved to " + file +
             ": another program kept changing that file. Close that program; the next change is saved again.",
         false},
        {{Write::writtenOtherLeft,
          "/home/user/.config/quillmar/.Quillmar.localConfiguration.saving-a1B2c3",
          {}},
         "Settings are not being saved: another program's version of the settings could be kept nowhere but "
         "/home/user/.config/quillmar/.Quillmar.localConfiguration.saving-a1B2c3. Move that file elsewhere "
         "to "
         "keep it, then restart Quillmar.",
         true},
    };
    // Each row gets a fresh fixture, so a notice that stays cannot leak into the next row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        SettingsFilePart f;
        f.defaults.next = c.save;
        f.store.save(f.record);
        f.loop.runUntilIdle();
        EXPECT_EQ(f.savingNotice.get(), c.notice);

        // The same store now saves successfully. A refusal's notice must become empty, while the
        // one saying that saving stopped must remain word for word.
        f.defaults.next = {Write::written, {}, {}};
        f.store.save(f.record);
        f.loop.runUntilIdle();
        EXPECT_EQ(f.savingNotice.get(), c.staysAfterASaveWorks ? c.notice : "");
    }
}

} // namespace
} // namespace quillmar::testing
