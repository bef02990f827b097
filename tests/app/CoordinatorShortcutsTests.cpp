#include "app/CoordinatorShortcuts.hpp"
#include "platform/EventMonitors.hpp"
#include "platform/sim/SimHotKeys.hpp"
#include "platform/sim/SimKeyboardGrab.hpp"
#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace quillmar::testing {
namespace {

using namespace std::chrono_literals;

// The part alone, over a record and flags of its own.
struct ShortcutsPart {
    VirtualLoop loop;
    SimHotKeys hotKeys;
    SimKeyboardGrab keyboard{loop};
    MemoryLog log;
    Localizer localizer;
    Preferences record;
    int changes = 0;
    Published<std::string> message;
    Published<std::map<std::string, std::string>> errors;
    bool recording = false;
    OwnedCallback<const KeyPress&> recordedKeys;
    std::uint64_t recorderWindow = 0x2C00007;
    int registrations = 0;
    std::vector<std::string> ran;
    std::unique_ptr<CoordinatorShortcuts> part = std::make_unique<CoordinatorShortcuts>(
        loop, hotKeys, keyboard, log, localizer,
        ShortcutsView{[this]() -> const Preferences& { return record; },
                      [this](const std::function<void(Preferences&)>& edit) {
                          edit(record);
                          ++changes;
                          part->bindingsChanged();
                      },
                      message, errors, recording, recordedKeys, recorderWindow, [this] { ++registrations; }});

    void start() {
        part->start([this](const std::string& action) { ran.push_back(action); });
    }
};

const Shortcut undoKeys{6, 0x100, "⌘Z"};
const Shortcut heldKeys{7, 0x100, "⌘X"};

TEST(CoordinatorShortcuts, PressesRunTheirActionAndKeysHeldElsewhereAreReportedAndLoggedOnce) {
    ShortcutsPart f;
    const Shortcut refusedKeys{9, 0x100, "⌘V"};
    f.record.shortcuts = {{"undo", undoKeys}, {"cascade", heldKeys}, {"stack", refusedKeys}};
    f.hotKeys.holdElsewhere(heldKeys.key, heldKeys.modifiers);
    f.hotKeys.holdElsewhere(refusedKeys.key, refusedKeys.modifiers, 2);
    f.start();
    EXPECT_EQ(f.registrations, 1);
    EXPECT_EQ(f.errors.get(),
              (std::map<std::string, std::string>{
                  {"cascade", "Super+X is taken by another program (often the window manager)."},
                  {"stack", "Unavailable to register (status 2)."},
              }));
    ASSERT_EQ(f.log.lines.size(), 1u);
    EXPECT_EQ(f.log.lines[0].category, CoordinatorShortcuts::category);
    EXPECT_EQ(f.log.lines[0].level, LogLevel::info) << "seen without asking for debug lines";
    EXPECT_EQ(f.log.lines[0].message,
              "could not register 2 of 3 shortcuts: Super+X (cascade), Super+V (stack)");

    f.hotKeys.press(undoKeys.key, undoKeys.modifiers);
    EXPECT_EQ(f.ran, std::vector<std::string>{"undo"});

    // Registered again later: the errors are renewed, the log is not written again.
    f.part->bindingsChanged();
    EXPECT_EQ(f.errors->size(), 2u);
    EXPECT_EQ(f.log.lines.size(), 1u);

    f.part->stop();
    EXPECT_TRUE(f.hotKeys.registrations().empty());
    EXPECT_FALSE(f.hotKeys.handlerInstalled());
}

TEST(CoordinatorShortcuts, EverythingRegisteredLogsNothing) {
    ShortcutsPart f;
    f.record.shortcuts = {{"undo", undoKeys}};
    f.start();
    EXPECT_TRUE(f.errors->empty());
    EXPECT_TRUE(f.log.lines.empty());
}

TEST(CoordinatorShortcuts, ARecordingHoldsTheKeyboardForTheRecorderUntilItEnds) {
    ShortcutsPart f;
    f.record.shortcuts = {{"undo", undoKeys}};
    f.start();
    std::vector<KeyPress> keys;
    const Subscription recorder = f.recordedKeys.own([&](const KeyPress& key) { keys.push_back(key); });
    const KeyPress controlOptionLeft{123, EventModifier::control | EventModifier::option, false,
                                     std::nullopt};
    const KeyPress controlOptionP{35, EventModifier::control | EventModifier::option, false, "p"};

    f.part->setRecording(true);
    EXPECT_TRUE(f.keyboard.held());
    EXPECT_EQ(f.keyboard.window(), f.recorderWindow) << "held for the recorder's window";
    f.keyboard.press(controlOptionLeft);
    f.keyboard.press(controlOptionP);
    f.loop.runFor(1s);
    EXPECT_EQ(keys, (std::vector<KeyPress>{controlOptionLeft, controlOptionP}));
    f.part->setRecording(true);
    EXPECT_EQ(f.keyboard.grabs(), 1u) << "one grab per recording";

    f.part->setRecording(false);
    EXPECT_FALSE(f.keyboard.held());
    f.keyboard.press(controlOptionLeft);
    f.loop.runFor(1s);
    EXPECT_EQ(keys.size(), 2u) << "nothing once the recording ended";

    // Another program takes the keyboard, or the recorder's window from the screen: the recording goes
    // on, with the presses that reach the sheet's window, and nothing grabs again.
    for (const auto& [how, lose] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"keyboard taken", [&] { f.keyboard.takeAway(); }},
             {"window unmapped", [&] { f.keyboard.unmapWindow(); }}}) {
        SCOPED_TRACE(how);
        const std::size_t grabs = f.keyboard.grabs();
        f.part->setRecording(true);
        lose();
        f.loop.runFor(CoordinatorShortcuts::keyboardIdleLimit * 2);
        EXPECT_FALSE(f.keyboard.held());
        EXPECT_EQ(f.keyboard.grabs(), grabs + 1);
        EXPECT_TRUE(f.recording);
        EXPECT_TRUE(f.hotKeys.registrations().empty());
        f.part->setRecording(false);
        EXPECT_EQ(f.hotKeys.registrations().size(), 1u);
    }

    // Stopped while recording: the keyboard is let go, and nothing is registered or grabbed after.
    f.part->setRecording(true);
    f.part->stop();
    EXPECT_FALSE(f.keyboard.held());
    f.part->setRecording(false);
    f.part->bindingsChanged();
    EXPECT_TRUE(f.hotKeys.registrations().empty());
    EXPECT_FALSE(f.hotKeys.handlerInstalled());
    f.part->setRecording(true);
    EXPECT_FALSE(f.keyboard.held());
}

TEST(CoordinatorShortcuts, TheKeyboardIsLetGoAfterTenSecondsWithoutAKeyAndTheRecordingGoesOn) {
    ShortcutsPart f;
    f.record.shortcuts = {{"undo", undoKeys}};
    f.start();
    std::vector<KeyPress> keys;
    const Subscription recorder = f.recordedKeys.own([&](const KeyPress& key) { keys.push_back(key); });
    const auto limit = CoordinatorShortcuts::keyboardIdleLimit;

    f.part->setRecording(true);
    f.loop.runFor(limit - 100ms);
    EXPECT_TRUE(f.keyboard.held());
    // A key, even one the recorder refuses, starts the wait again.
    f.keyboard.press(KeyPress{0, EventModifier::shift, false, "a"});
    f.loop.runFor(limit - 100ms);
    EXPECT_TRUE(f.keyboard.held());
    EXPECT_EQ(keys.size(), 1u);
    f.loop.runFor(200ms);
    EXPECT_FALSE(f.keyboard.held());

    // Still recording, through the sheet's window only: the hot keys stay off, nothing grabs again.
    f.loop.runFor(limit * 3);
    EXPECT_TRUE(f.recording);
    EXPECT_TRUE(f.hotKeys.registrations().empty());
    EXPECT_EQ(f.keyboard.grabs(), 1u);
    f.part->setRecording(false);
    EXPECT_EQ(f.hotKeys.registrations().size(), 1u);

    // The next recording holds it again, for its own ten seconds.
    f.part->setRecording(true);
    EXPECT_TRUE(f.keyboard.held());
    f.loop.runFor(limit);
    EXPECT_FALSE(f.keyboard.held());
    EXPECT_EQ(f.keyboard.grabs(), 2u);
}

TEST(CoordinatorShortcuts, AKeyReachingTheRecordersWindowTakesTheKeyboardAgainForTheRestOfTheCombination) {
    ShortcutsPart f;
    f.record.shortcuts = {{"undo", undoKeys}};
    f.start();
    std::vector<KeyPress> keys;
    const Subscription recorder = f.recordedKeys.own([&](const KeyPress& key) { keys.push_back(key); });
    const auto limit = CoordinatorShortcuts::keyboardIdleLimit;
    // The key another program holds, pressed last, once Control and Option are down.
    const KeyPress controlOptionEnd{119, EventModifier::control | EventModifier::option, false, std::nullopt};

    // While held, a press that still reached the window (the grab was on its way) only starts the wait
    // again.
    f.part->setRecording(true);
    f.loop.runFor(limit - 100ms);
    f.part->keyReachedRecorder();
    f.loop.runFor(limit - 100ms);
    EXPECT_TRUE(f.keyboard.held());
    EXPECT_EQ(f.keyboard.grabs(), 1u);

    // Let go when idle; Control pressed into the sheet's window takes it again, for that window, and
    // the combination's last key comes through it.
    f.loop.runFor(200ms);
    ASSERT_FALSE(f.keyboard.held());
    f.loop.runFor(1s);
    f.part->keyReachedRecorder();
    EXPECT_TRUE(f.keyboard.held());
    EXPECT_EQ(f.keyboard.grabs(), 2u);
    EXPECT_EQ(f.keyboard.window(), f.recorderWindow);
    f.part->keyReachedRecorder(); // Option, before the grab took effect
    EXPECT_EQ(f.keyboard.grabs(), 2u) << "asked once";
    f.keyboard.press(controlOptionEnd);
    f.loop.runFor(100ms);
    EXPECT_EQ(keys, std::vector<KeyPress>{controlOptionEnd});
    // And let go again after its own ten seconds without a key.
    f.loop.runFor(limit - 200ms);
    EXPECT_TRUE(f.keyboard.held());
    f.loop.runFor(200ms);
    EXPECT_FALSE(f.keyboard.held());

    // Taken away or refused: the next press into the window asks again.
    f.part->keyReachedRecorder();
    f.keyboard.takeAway();
    f.loop.runFor(1s);
    ASSERT_FALSE(f.keyboard.held());
    f.keyboard.refuse = true;
    f.part->keyReachedRecorder();
    f.loop.runFor(1s);
    EXPECT_FALSE(f.keyboard.held());
    f.keyboard.refuse = false;
    f.part->keyReachedRecorder();
    EXPECT_TRUE(f.keyboard.held());
    EXPECT_EQ(f.keyboard.grabs(), 5u);

    // Once the recording ended, or the part stopped, a press takes nothing.
    f.part->setRecording(false);
    f.part->keyReachedRecorder();
    EXPECT_FALSE(f.keyboard.held());
    f.part->setRecording(true);
    f.part->stop();
    f.part->keyReachedRecorder();
    EXPECT_FALSE(f.keyboard.held());
    EXPECT_EQ(f.keyboard.grabs(), 6u);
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
