#include "app/CoordinatorSettingsFile.hpp"
#include "platform/Log.hpp"
#include "platform/MemoryUserDefaults.hpp"
#include "platform/sim/SimFiles.hpp"
#include "runtime/VirtualLoop.hpp"
#include "support/SimAppPorts.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace quillmar::testing {
namespace {

// The part alone, over a record of its own: what it needs of the coordinator is the record, the
// message and the notice that settings are not saved.
struct SettingsFilePart {
    VirtualLoop loop;
    ScriptedDialogs dialogs{loop};
    SimFiles files;
    MemoryUserDefaults defaults;
    MemoryLog log;
    SettingsStore store{defaults, log};
    Localizer localizer;
    Preferences record;
    int replaced = 0;
    Published<std::string> message;
    Published<std::string> savingNotice;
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
    f.part->importSettings();
    f.part->resetSettings();
    EXPECT_EQ(f.dialogs.savePanels.size(), 1u);
    EXPECT_TRUE(f.dialogs.openPanels.empty());
    EXPECT_TRUE(f.dialogs.alerts.empty());

    f.dialogs.answerFile(std::nullopt);
    EXPECT_FALSE(f.part->dialogOpen());
    EXPECT_TRUE(f.files.writes.empty());

    f.record.gap = 3;
    f.part->resetSettings();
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

    f.record = Preferences{};
    f.part->importSettings();
    f.dialogs.answerFile(file);
    EXPECT_EQ(f.replaced, 1);
    EXPECT_EQ(f.record.gap, 7);
    EXPECT_EQ(f.message.get(), "Settings imported.");
}

} // namespace
} // namespace quillmar::testing
