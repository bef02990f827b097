/*
 * Tests shortcut recording at two levels: a bare capture widget fed with synthetic key events, and
 * the settings window's sheet over a coordinator on a simulated desktop. The sheet tests set the
 * view state's recording, let the sheet appear, then press keys into the capture field, into the
 * sheet's native window or through the simulated keyboard grab. Results are read back from the
 * preferences, the hot key registrations and the grab. Much of this happens on later turns of the
 * loop, hence the settle() calls between acting and checking.
 */
#include "app/CoordinatorShortcuts.hpp"
#include "platform/EventMonitors.hpp"
#include "support/SimApp.hpp"
#include "views/SettingsWindow.hpp"
#include "views/ViewsTestApplication.hpp"
#include "views/settings/KeyCapture.hpp"
#include "views/settings/ShortcutSheet.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QWindow>

#include <gtest/gtest.h>

// Qt's own path for a press that may be a shortcut: the focus object may claim it first (what the test
// library uses; exported by Qt GUI). True when a shortcut took the press.
bool qt_sendShortcutOverrideEvent(QObject* target, unsigned long timestamp, int key,
                                  Qt::KeyboardModifiers modifiers, const QString& text, bool autorepeat,
                                  unsigned short count);

namespace quillmar::testing {
namespace {

constexpr std::uint64_t shift = EventModifier::shift, control = EventModifier::control,
                        option = EventModifier::option, command = EventModifier::command,
                        capsLock = EventModifier::capsLock;

// The keys the tests press, by their X key codes on a US keyboard.
struct Key {
    std::uint32_t native;
    Qt::Key qt;
};
constexpr Key escape{9, Qt::Key_Escape}, left{113, Qt::Key_Left}, keyA{38, Qt::Key_A}, keyK{45, Qt::Key_K},
    f5{71, Qt::Key_F5}, keyP{33, Qt::Key_P}, keyQ{24, Qt::Key_Q}, keyY{29, Qt::Key_Y}, tab{23, Qt::Key_Tab},
    shiftKey{50, Qt::Key_Shift}, controlKey{37, Qt::Key_Control};

// Maps X key codes to the stored codes that preferences and hot keys use, with the characters a
// key types, if it types any. P, for example, goes from 33 to 35, the code the capture test then
// expects. The control key is left out like the shift key. Keys given std::nullopt have no
// characters to be named by, so their labels, such as ← for 123, must come from elsewhere.
void layOut(SimKeyTranslator& keys) {
    keys.defineKey(escape.native, 53, std::nullopt);
    keys.defineKey(left.native, 123, std::nullopt);
    keys.defineKey(keyA.native, 0, "a");
    keys.defineKey(keyK.native, 40, "k");
    keys.defineKey(f5.native, 96, std::nullopt);
    keys.defineKey(keyP.native, 35, "p");
    keys.defineKey(keyQ.native, 12, "q");
    keys.defineKey(keyY.native, 16, "y");
    keys.defineKey(tab.native, 48, std::nullopt);
    // The shift key has no stored code: it is not laid out.
}

// Caps lock has no counterpart among Qt's keyboard modifiers and is dropped here; it reaches the
// capture only in the native state that press() passes along.
Qt::KeyboardModifiers qtModifiers(std::uint64_t flags) {
    Qt::KeyboardModifiers modifiers;
    if (flags & shift)
        modifiers |= Qt::ShiftModifier;
    if (flags & control)
        modifiers |= Qt::ControlModifier;
    if (flags & option)
        modifiers |= Qt::AltModifier;
    if (flags & command)
        modifiers |= Qt::MetaModifier;
    return modifiers;
}

// A press as the window system delivers it, native key code and state included.
void press(QObject& target, Key key, std::uint64_t flags, bool repeat = false) {
    // The X key code travels as the native scan code, where Qt puts it on X11. The text stays
    // empty, so a label such as ⌃⌥P can't have come from the event's text.
    QKeyEvent event(QEvent::KeyPress, key.qt, qtModifiers(flags), key.native, 0,
                    static_cast<std::uint32_t>(flags), QString(), repeat);
    QApplication::sendEvent(&target, &event);
}

// A press through the shortcut map first, as the window system's presses go.
void pressAsTyped(QWidget& target, Key key, std::uint64_t flags) {
    // Qt drops a press that a shortcut has consumed; sending it on as well would let one keystroke
    // both trigger an action and be recorded. If the target claims the press, the call returns
    // false and the press follows as an ordinary key event.
    if (qt_sendShortcutOverrideEvent(&target, 0, key.qt, qtModifiers(flags), QString(), false, 1))
        return;
    press(target, key, flags);
}

// Activation is asynchronous, so events are pumped in slices of up to 10 ms until the window is
// active or 5 seconds have passed. A false result means the deadline ran out. The callers assert
// it because Qt matches shortcuts against the active window.
bool becomesActive(QWidget& window) {
    window.activateWindow();
    QElapsedTimer clock;
    clock.start();
    while (QApplication::activeWindow() != &window && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return QApplication::activeWindow() == &window;
}

// Drives a KeyCapture with no sheet or coordinator around it, so the table states the capture's
// own rules for telling a shortcut, a cancel, a refused attempt and a press to ignore apart.
TEST(KeyCapture, PressesGiveThePartsCodesMasksAndLabels) {
    viewsTestApplication();
    SimKeyTranslator keys;
    layOut(keys);
    KeyCapture capture(&keys, "Waiting for shortcut");
    std::vector<CaptureResult> results;
    capture.onResult = [&](const CaptureResult& result) { results.push_back(result); };

    using Kind = CaptureResult::Kind;
    struct Case {
        const char* name;
        Key key;
        std::uint64_t flags;
        bool repeat;
        // Empty when the press must not reach onResult at all. That differs from Kind::invalid,
        // which is reported as an attempt that failed.
        std::optional<CaptureResult> expected;
    };
    // Control, option or command makes a combination valid; shift by itself does not. The stored
    // mask is a sum: 0x100 for command, 0x200 for shift, 0x800 for option and 0x1000 for control,
    // so all four give 0x1B00. Labels put the modifiers in the fixed order ⌃⌥⇧⌘ before the key's
    // name.
    const std::vector<Case> cases{
        {"Escape alone cancels", escape, 0, false, CaptureResult{Kind::cancel}},
        {"caps lock never counts", escape, capsLock, false, CaptureResult{Kind::cancel}},
        {"Shift-Escape", escape, shift, false, CaptureResult{Kind::invalid}},
        {"Shift-A", keyA, shift, false, CaptureResult{Kind::invalid}},
        {"A alone", keyA, 0, false, CaptureResult{Kind::invalid}},
        {"Control-Escape", escape, control, false, CaptureResult{Kind::shortcut, {53, 0x1000, "⌃Esc"}}},
        {"Control-Option-Left", left, control | option, false,
         CaptureResult{Kind::shortcut, {123, 0x1800, "⌃⌥←"}}},
        {"Command-Shift-K", keyK, command | shift, false, CaptureResult{Kind::shortcut, {40, 0x300, "⇧⌘K"}}},
        {"Command-F5", f5, command, false, CaptureResult{Kind::shortcut, {96, 0x100, "⌘F5"}}},
        {"Control-Option-P", keyP, control | option, false,
         CaptureResult{Kind::shortcut, {35, 0x1800, "⌃⌥P"}}},
        {"all four in label order", keyP, command | shift | option | control, false,
         CaptureResult{Kind::shortcut, {35, 0x1B00, "⌃⌥⇧⌘P"}}},
        {"Tab is recorded, not a focus move", tab, option, false,
         CaptureResult{Kind::shortcut, {48, 0x800, "⌥⇥"}}},
        {"a repeat", keyP, control | option, true, std::nullopt},
        {"a repeated Escape", escape, 0, true, std::nullopt},
        {"a modifier key alone", shiftKey, control | shift, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One capture serves all the cases, so results of the previous press have to go first.
        results.clear();
        press(capture, c.key, c.flags, c.repeat);
        if (c.expected) {
            // Guards the access to results[0] below. A failed ASSERT leaves the whole test, so the
            // remaining cases don't run.
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0], *c.expected);
            // Compared by itself, so that the check on the label doesn't depend on what equality
            // of results covers.
            EXPECT_EQ(results[0].shortcut.label, c.expected->shortcut.label);
        } else {
            EXPECT_TRUE(results.empty());
        }
    }
}

// A blank typed by code 49 is named Space instead of being shown as it is. Upper-casing may
// lengthen the text: the single letter ß becomes the two letters SS.
TEST(KeyCapture, KeyNamesFallBackToTheCharactersThenTheCode) {
    viewsTestApplication();
    EXPECT_EQ(keyName(49, " "), "Space");
    EXPECT_EQ(keyName(0, "ß"), "SS"); // upper-cased whatever the locale
    EXPECT_EQ(keyName(0, "é"), "É");
    EXPECT_EQ(keyName(114, std::string()), ""); // characters, even none, win over the code
    EXPECT_EQ(keyName(114, std::nullopt), "Key 114");
}

// The real settings window over the coordinator of a simulated desktop, with the keys laid out.
struct ShortcutSheetTest : ::testing::Test, SimApp {
    // The real window takes the place of the simulation's settings port; the other ports are
    // passed on unchanged. The order matters: the coordinator is started before the settings are
    // shown, and the registrations are counted and the observer attached only at the end, so that
    // registered holds the number at rest and writes counts only what a test causes.
    ShortcutSheetTest() : window(sim.defaults, localizer, MainMenuCommands{{}, {}, [this] { ++quits; }}) {
        viewsTestApplication();
        layOut(sim.keys);
        AppPorts made = ports();
        coordinator = std::make_unique<AppCoordinator>(
            sim.bundle(),
            AppPorts{made.program, window, made.makeStatusMenu, made.features, made.localizer, made.dialogs});
        start();
        app().showSettings(SettingsSection::shortcuts);
        registered = sim.hotKeys.registrations().size();
        saves = app().observePreferences([this](const Preferences&) { ++writes; });
    }
    // The coordinator works with window, a member of this struct, while the coordinator itself
    // belongs to a base that is destroyed later. Ending it in the destructor's body makes sure it
    // goes while the window still exists.
    ~ShortcutSheetTest() override {
        coordinator->stop();
        coordinator.reset();
    }

    // What is due now and shortly after, not the keyboard's idle end ten seconds on.
    void settle() {
        // Work can pass back and forth between the simulated loop and Qt's own queue: a task may
        // post Qt events, and these may queue new tasks. A single round could leave the tail of
        // such a chain undone.
        for (int i = 0; i < 3; ++i) {
            loop.runUntilIdle(std::chrono::seconds(1));
            QApplication::processEvents();
        }
    }

    // Starts recording by changing the view state, to which the window answers with a sheet. The
    // id is the key under which a binding is stored in the preferences. Use the returned pointer
    // only while this recording lasts, since ending it or starting another one changes what
    // window.sheet() gives.
    ShortcutSheet* record(const std::string& id, const std::string& title) {
        window.viewState().recording = ShortcutAction{id, title};
        settle();
        return window.sheet();
    }
    // Needs an open sheet: window.sheet() is null once recording has ended.
    KeyCapture& captureField() { return window.sheet()->captureField(); }
    // The text must match in full; null when the sheet has no such button.
    QAbstractButton* button(const QString& text) {
        for (auto* button : window.sheet()->findChildren<QAbstractButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
    // The sheet is gone, recording is over and the hot keys are registered again.
    void expectEnded() {
        EXPECT_EQ(window.sheet(), nullptr);
        EXPECT_EQ(window.viewState().recording.get(), std::nullopt);
        EXPECT_FALSE(window.hasAttachedSheet());
        EXPECT_FALSE(app().recordingShortcut);
        // Holds only if all the stored bindings could be registered. The test with a combination
        // held by another program therefore counts one fewer itself and doesn't call this
        // function.
        EXPECT_EQ(sim.hotKeys.registrations().size(), app().preferences().shortcuts.size());
    }

    SettingsWindow window;
    // Raised by the main menu's quit command.
    int quits = 0;
    // Registrations before any recording, the number to return to after a cancel.
    std::size_t registered = 0;
    // Preference writes since the fixture was built, counted even when a write changes nothing.
    int writes = 0;
    Subscription saves;
};

// Follows one successful recording from the sheet's appearance to a working hot key.
TEST_F(ShortcutSheetTest, ShowingItRecordsAndAPressBindsTheCommand) {
    ShortcutSheet* sheet = record("settings", "Open Quillmar Settings");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), window.window());
    EXPECT_TRUE(window.hasAttachedSheet());
    EXPECT_TRUE(app().recordingShortcut);
    // While the hot keys are withdrawn, a combination already in use can reach the capture field
    // instead of running its command.
    EXPECT_TRUE(sim.hotKeys.registrations().empty());
    EXPECT_TRUE(sheet->findChild<QLabel*>() != nullptr);
    EXPECT_TRUE(captureField().hasFocus()); // on a later turn, once shown

    // layOut() turns X code 29 into 16, and control with option is 0x1000 + 0x800 = 0x1800.
    press(captureField(), keyY, control | option);
    settle();
    const Shortcut stored = app().preferences().shortcuts.at("settings");
    EXPECT_EQ(stored.key, 16u);
    EXPECT_EQ(stored.modifiers, 0x1800u);
    EXPECT_EQ(stored.label, "⌃⌥Y");
    EXPECT_EQ(writes, 1);
    expectEnded();
    EXPECT_TRUE(window.isVisible());
    // The binding answers a simulated hot key press, so it is registered and not merely saved.
    EXPECT_TRUE(sim.hotKeys.press(16, 0x1800).has_value());
}

// Covers two kinds of refusal: a combination that is taken shows the coordinator's message, and
// one without a required modifier shows a fixed hint. Neither ends the recording or writes
// anything.
TEST_F(ShortcutSheetTest, ARefusalStaysUntilTheNextAttemptAndCancelRegistersTheOldBindings) {
    const auto before = app().preferences().shortcuts;
    ShortcutSheet* sheet = record("settings", "Open Quillmar Settings");
    ASSERT_TRUE(sheet);

    press(captureField(), left, control | option); // "Left Half" has it
    settle();
    EXPECT_EQ(window.sheet(), sheet);
    EXPECT_EQ(sheet->problem().toStdString(), app().message.get());
    EXPECT_NE(sheet->problem(), "");
    press(captureField(), keyP, 0, true); // a repeat is no attempt
    EXPECT_EQ(sheet->problem().toStdString(), app().message.get());

    press(captureField(), keyA, shift);
    // Checked without settle(): this refusal shows as soon as the press has been handled.
    EXPECT_EQ(sheet->problem(), "Include Ctrl, Alt, or Super.");
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(app().preferences().shortcuts, before);
    EXPECT_TRUE(app().recordingShortcut);

    button("Cancel")->click();
    settle();
    expectEnded();
    EXPECT_EQ(sim.hotKeys.registrations().size(), registered);
    EXPECT_EQ(app().preferences().shortcuts, before);
    EXPECT_EQ(writes, 0);
}

// Escape is read by its modifiers: with control it is a combination to bind, alone it ends the
// recording. The second half starts with ⌃Esc already stored, so it also shows that a cancel keeps
// a binding recorded just before.
TEST_F(ShortcutSheetTest, EscapeAndTheDialogsOwnKeysCancelOrRecord) {
    record("settings", "Open Quillmar Settings");
    press(captureField(), escape, control); // recorded, not the dialog's Escape
    settle();
    EXPECT_EQ(app().preferences().shortcuts.at("settings").label, "⌃Esc");
    expectEnded();

    const auto before = app().preferences().shortcuts;
    record("settings", "Open Quillmar Settings");
    press(captureField(), escape, 0);
    settle();
    expectEnded();
    EXPECT_EQ(app().preferences().shortcuts, before);
}

TEST_F(ShortcutSheetTest, ClearRemovesTheBindingAndWritesEvenWithoutOne) {
    // The removal below would prove nothing if the command had no binding to begin with.
    ASSERT_TRUE(app().preferences().shortcuts.contains("settings"));
    record("settings", "Open Quillmar Settings");
    button("Clear Shortcut")->click();
    settle();
    EXPECT_FALSE(app().preferences().shortcuts.contains("settings"));
    EXPECT_EQ(writes, 1);
    expectEnded();

    record("settings", "Open Quillmar Settings");
    // Nothing is left to remove here, yet the count of writes still goes from 1 to 2.
    button("Clear Shortcut")->click();
    settle();
    EXPECT_EQ(writes, 2);
    expectEnded();
}

TEST_F(ShortcutSheetTest, ACombinationAnotherProgramHoldsIsRecordedThroughTheKeyboardAndShownAsAConflict) {
    // Another program (the window manager) binds Ctrl+Alt+Left; "Left Half" gives it up.
    sim.hotKeys.holdElsewhere(123, 0x1800);
    // If "Left Half" kept the combination, the press would be refused within the program, as in
    // the refusal test, and the conflict with the other program would never come up.
    app().updatePreferences([](Preferences& p) { p.shortcuts.erase("snap.Left Half"); });
    ASSERT_TRUE(record("snap.Top Left", "Top Left"));
    EXPECT_TRUE(sim.keyboardGrab.held()) << "the whole keyboard while recording";

    // The presses come from the keyboard grab, not through the sheet's window.
    sim.keyboardGrab.press(KeyPress{0, shift, false, "a"});
    settle();
    EXPECT_EQ(window.sheet()->problem(), "Include Ctrl, Alt, or Super.");
    // The grab reports stored key codes, so the left arrow is 123 here and not its X code 113. The
    // third field marks a repeat.
    sim.keyboardGrab.press(KeyPress{123, control | option, true, std::nullopt});
    settle();
    EXPECT_FALSE(app().preferences().shortcuts.contains("snap.Top Left")) << "a repeat is no attempt";
    sim.keyboardGrab.press(KeyPress{123, control | option, false, std::nullopt});
    settle();
    const Shortcut stored = app().preferences().shortcuts.at("snap.Top Left");
    EXPECT_EQ(stored.key, 123u);
    EXPECT_EQ(stored.modifiers, 0x1800u);
    EXPECT_EQ(stored.label, "⌃⌥←");
    EXPECT_FALSE(sim.keyboardGrab.held());
    EXPECT_EQ(window.sheet(), nullptr);
    EXPECT_FALSE(app().recordingShortcut);

    // Registered again once recording ended, all but the held one: its row says who holds it.
    EXPECT_EQ(sim.hotKeys.registrations().size(), app().preferences().shortcuts.size() - 1);
    const QString conflict = "Ctrl+Alt+Left is taken by another program (often the window manager).";
    EXPECT_EQ(app().shortcutErrors->at("snap.Top Left"), conflict.toStdString());
    settle();
    const QLabel* shown = nullptr;
    for (const QLabel* label : window.window()->findChildren<QLabel*>())
        if (label->text() == conflict && label->isVisible())
            shown = label;
    ASSERT_TRUE(shown);
    std::vector<QString> row;
    for (const QLabel* label : shown->parentWidget()->findChildren<QLabel*>())
        row.push_back(label->text());
    EXPECT_NE(std::find(row.begin(), row.end(), "Top Left"), row.end()) << "on the command's own row";
}

// The grab and the sheet have separate lifetimes: idling for the limit releases the keyboard but
// leaves the recording on, and a press into the sheet's window takes the keyboard again.
TEST_F(ShortcutSheetTest, TheKeyboardIsLetGoWhenTheSheetIsLeftAloneAndHeldAgainAtAPressIntoItsWindow) {
    ShortcutSheet* sheet = record("snap.Left Half", "Left Half");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sim.keyboardGrab.held());
    EXPECT_EQ(sim.keyboardGrab.window(), static_cast<std::uint64_t>(sheet->winId()));

    loop.runFor(CoordinatorShortcuts::keyboardIdleLimit);
    settle();
    EXPECT_FALSE(sim.keyboardGrab.held());
    EXPECT_EQ(window.sheet(), sheet) << "still open";
    EXPECT_TRUE(app().recordingShortcut);
    // Control, pressed first, reaches the sheet's window: the keyboard is the sheet's again, so the
    // combination's last key, which another program holds, comes through the grab.
    press(*sheet->windowHandle(), controlKey, control);
    // Checked without settle(): the grab has to be back before the next key goes down, or that key
    // would go to the program that holds the combination.
    EXPECT_TRUE(sim.keyboardGrab.held());
    EXPECT_EQ(sim.keyboardGrab.window(), static_cast<std::uint64_t>(sheet->winId()));
    EXPECT_EQ(window.sheet(), sheet) << "a modifier alone records nothing";
    // Code 119 is not in layOut() and the press brings no characters, so the name End comes from
    // the code itself.
    sim.keyboardGrab.press(KeyPress{119, control | option, false, std::nullopt});
    settle();
    EXPECT_EQ(app().preferences().shortcuts.at("snap.Left Half").label, "⌃⌥End");
    expectEnded();

    // A combination that reaches the window whole, before the grab is back, is recorded from there.
    sheet = record("settings", "Open Quillmar Settings");
    loop.runFor(CoordinatorShortcuts::keyboardIdleLimit);
    settle();
    ASSERT_FALSE(sim.keyboardGrab.held());
    press(*sheet->windowHandle(), keyY, control | option);
    settle();
    EXPECT_EQ(app().preferences().shortcuts.at("settings").label, "⌃⌥Y");
    expectEnded();
}

// Losing the foreground works like a cancel for the recording: the bindings return to their
// starting number, and the settings window stays open.
TEST_F(ShortcutSheetTest, ResigningActiveClosesTheSheetAndKeepsTheWindow) {
    ShortcutSheet* sheet = record("settings", "Open Quillmar Settings");
    ASSERT_TRUE(sheet && app().trusted.get());
    program.post(ProgramEvent::resignedActive);
    settle();
    expectEnded();
    EXPECT_EQ(sim.hotKeys.registrations().size(), registered);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(settings.closes, 0);
}

// Closing must clear the recording state and not just take the sheet away; if the state lingered,
// showing the settings again could bring the sheet back.
TEST_F(ShortcutSheetTest, ClosingTheWindowEndsTheSheetForGood) {
    record("settings", "Open Quillmar Settings");
    window.close();
    settle();
    expectEnded();
    app().showSettings(std::nullopt);
    settle();
    EXPECT_EQ(window.sheet(), nullptr);
    EXPECT_FALSE(window.hasAttachedSheet());
}

// Starting on a second action while a sheet is up gives a new sheet with the recording still on,
// and the press that follows binds the second action.
TEST_F(ShortcutSheetTest, AnotherActionReplacesTheSheet) {
    ShortcutSheet* first = record("settings", "Open Quillmar Settings");
    ShortcutSheet* second = record("undo", "Undo");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(window.viewState().recording.get()->id, "undo");
    EXPECT_TRUE(app().recordingShortcut);
    press(captureField(), keyY, control | option);
    settle();
    EXPECT_EQ(app().preferences().shortcuts.at("undo").label, "⌃⌥Y");
    expectEnded();
}

TEST_F(ShortcutSheetTest, CtrlQAndShortcutsOfTheSheetAreRecordedNotPerformed) {
    // The menu's Quit answers Ctrl+Q while nothing records.
    ASSERT_TRUE(becomesActive(*window.window()));
    pressAsTyped(*window.window(), keyQ, control);
    // Shows that pressAsTyped() really reaches the menu's shortcut. Without this, the unchanged
    // count further down would say nothing about the capture.
    ASSERT_EQ(quits, 1);

    ShortcutSheet* sheet = record("settings", "Open Quillmar Settings");
    ASSERT_TRUE(sheet && becomesActive(*sheet));
    // A shortcut that would act in the sheet's own window.
    pressAsTyped(captureField(), keyQ, control);
    settle();
    EXPECT_EQ(quits, 1);
    // Had the menu taken the press, pressAsTyped() would have returned early and nothing would
    // have been recorded.
    EXPECT_EQ(app().preferences().shortcuts.at("settings").label, "⌃Q");
    expectEnded();

    sheet = record("settings", "Open Quillmar Settings");
    ASSERT_TRUE(sheet && becomesActive(*sheet));
    // A shortcut that would act in the sheet's own window.
    auto* other = new QAction(sheet);
    other->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    // The application context lets the action answer in whichever window of the program is active,
    // so the capture has to claim the press first to keep it from triggering.
    other->setShortcutContext(Qt::ApplicationShortcut);
    sheet->addAction(other);
    int others = 0;
    QObject::connect(other, &QAction::triggered, [&] { ++others; });
    pressAsTyped(captureField(), keyY, control);
    settle();
    EXPECT_EQ(others, 0);
    EXPECT_EQ(app().preferences().shortcuts.at("settings").label, "⌃Y");
}

} // namespace
} // namespace quillmar::testing
