#include "app/CoordinatorShortcuts.hpp"
#include "platform/sim/SimHotKeys.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace quillmar::testing {
namespace {

// The part alone, over a record and flags of its own.
struct ShortcutsPart {
    SimHotKeys hotKeys;
    Localizer localizer;
    Preferences record;
    int changes = 0;
    Published<std::string> message;
    Published<std::map<std::string, std::string>> errors;
    bool recording = false;
    int registrations = 0;
    std::vector<std::string> ran;
    std::unique_ptr<CoordinatorShortcuts> part = std::make_unique<CoordinatorShortcuts>(
        hotKeys, localizer,
        ShortcutsView{[this]() -> const Preferences& { return record; },
                      [this](const std::function<void(Preferences&)>& edit) {
                          edit(record);
                          ++changes;
                          part->bindingsChanged();
                      },
                      message, errors, recording, [this] { ++registrations; }});

    void start() {
        part->start([this](const std::string& action) { ran.push_back(action); });
    }
};

const Shortcut undoKeys{6, 0x100, "⌘Z"};
const Shortcut heldKeys{7, 0x100, "⌘X"};

TEST(CoordinatorShortcuts, PressesRunTheirActionAndAKeyHeldElsewhereIsReported) {
    ShortcutsPart f;
    f.record.shortcuts = {{"undo", undoKeys}, {"cascade", heldKeys}};
    f.hotKeys.holdElsewhere(heldKeys.key, heldKeys.modifiers);
    f.start();
    EXPECT_EQ(f.registrations, 1);
    EXPECT_EQ(f.errors->size(), 1u);
    EXPECT_TRUE(f.errors->contains("cascade"));

    f.hotKeys.press(undoKeys.key, undoKeys.modifiers);
    EXPECT_EQ(f.ran, std::vector<std::string>{"undo"});

    f.part->stop();
    EXPECT_TRUE(f.hotKeys.registrations().empty());
    EXPECT_FALSE(f.hotKeys.handlerInstalled());
}

TEST(CoordinatorShortcuts, ARecordingHoldsTheHotKeysBackUntilItEnds) {
    ShortcutsPart f;
    f.record.shortcuts = {{"undo", undoKeys}};
    f.start();
    f.part->setRecording(true);
    EXPECT_TRUE(f.recording);
    EXPECT_TRUE(f.hotKeys.registrations().empty());
    EXPECT_FALSE(f.hotKeys.press(undoKeys.key, undoKeys.modifiers));

    // A binding made meanwhile is stored but not registered until the recording ends.
    ASSERT_TRUE(f.part->assign(heldKeys, "cascade"));
    EXPECT_TRUE(f.hotKeys.registrations().empty());
    const int registrations = f.registrations;
    f.part->setRecording(true);
    EXPECT_EQ(f.registrations, registrations);

    f.part->setRecording(false);
    EXPECT_FALSE(f.recording);
    EXPECT_EQ(f.registrations, registrations + 1);
    EXPECT_EQ(f.hotKeys.registrations().size(), 2u);
    f.hotKeys.press(heldKeys.key, heldKeys.modifiers);
    EXPECT_EQ(f.ran, std::vector<std::string>{"cascade"});

    // Ending a recording that is not running registers nothing again.
    f.part->setRecording(false);
    EXPECT_EQ(f.registrations, registrations + 1);
}

TEST(CoordinatorShortcuts, AssigningTheKeysOfAnotherActionIsRefusedAndNamesIt) {
    ShortcutsPart f;
    Workspace office = Workspace::make("Office", Tiling::columns, std::nullopt, {}, {});
    const std::string restoring = ShortcutAction::workspaceID(office.id);
    f.record.workspaces = {office};
    f.record.shortcuts = {{restoring, heldKeys}};
    f.start();

    EXPECT_FALSE(f.part->assign(heldKeys, "undo"));
    EXPECT_EQ(f.message.get(), "This shortcut is already assigned to Restore Office.");
    EXPECT_EQ(f.changes, 0);
    EXPECT_FALSE(f.record.shortcuts.contains("undo"));

    EXPECT_TRUE(f.part->assign(std::nullopt, restoring));
    EXPECT_TRUE(f.part->assign(heldKeys, "undo"));
    EXPECT_EQ(f.record.shortcuts, (std::map<std::string, Shortcut>{{"undo", heldKeys}}));
    f.hotKeys.press(heldKeys.key, heldKeys.modifiers);
    EXPECT_EQ(f.ran, std::vector<std::string>{"undo"});
}

} // namespace
} // namespace quillmar::testing
