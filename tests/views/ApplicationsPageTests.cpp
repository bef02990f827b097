/*
 * Drives the settings page through its widgets and checks both what ends up in the preferences and
 * how many writes it took. A test stores its starting rules first and then calls page(), which
 * shows the page and starts the save count at zero. After an edit or a change from outside,
 * settle() runs the pending events so that the widgets follow the stored state. Editors are looked
 * up by rule id, because positions change.
 */
#include "views/settings/ApplicationsPage.hpp"

#include "support/SimApp.hpp"
#include "views/ViewsTestApplication.hpp"

#include "views/Typing.hpp"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

// Members are destroyed in reverse order, so the subscription goes before the counter its callback
// increments, and the page goes before the state it was given.
struct ApplicationsPageTest : ::testing::Test, SimApp {
    ApplicationsPageTest() {
        // Qt needs an application object before the first widget is built, so this comes first.
        viewsTestApplication();
        make();
        // The displays stand side by side, the second starting at x = 1440 where the first ends.
        // With "Current display" they make three entries in a rule's display picker.
        app().displays = {
            DisplayInfo{"1", "Built-in", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true},
            DisplayInfo{"2", "DELL U2720Q", Rect(1440, 0, 2560, 1440), Rect(1440, 0, 2560, 1440), false}};
    }

    // The page over the current state, shown in its own window so that fields can hold the focus.
    ApplicationsPage& page(AppListEditor::RunningSource running = {}) {
        shown =
            std::make_unique<ApplicationsPage>(SettingsContext{app(), localizer, state}, std::move(running));
        shown->show();
        QApplication::setActiveWindow(shown.get());
        // Counting starts only here, so rules stored before the call are not in saves. Later
        // writes count whether they come from the page or from the test itself.
        saves = 0;
        counting = app().observePreferences([this](const Preferences&) { ++saves; });
        return *shown;
    }
    void settle() { QApplication::processEvents(); }
    const std::vector<PlacementRule>& rules() { return app().preferences().rules; }

    SettingsViewState state;
    std::unique_ptr<ApplicationsPage> shown;
    int saves = 0;
    Subscription counting;
};

TEST_F(ApplicationsPageTest, AnEditAfterMoveRuleUpLandsOnTheRightRule) {
    PlacementRule a, b, c;
    a.bundle = "a";
    b.bundle = "b";
    c.bundle = "c";
    // All three rules are set in one write, and their ids must differ for the lookups below to
    // tell them apart.
    app().updatePreferences([&](Preferences& p) { p.rules = {a, b, c}; });
    ApplicationsPage& rulesPage = page();
    RuleEditor* third = rulesPage.ruleEditor(c.id);
    ASSERT_TRUE(third);
    EXPECT_FALSE(rulesPage.ruleEditor(a.id)->moveUpButton().isEnabled());
    EXPECT_TRUE(third->moveUpButton().isEnabled());

    // The focus is set before the move because rebuilding or re-creating the field would lose it.
    // click() does not take the focus itself.
    third->bundleField().setFocus();
    third->moveUpButton().click();
    settle();
    EXPECT_EQ(rulesPage.ruleEditor(c.id), third); // the same editor, moved with its rule
    // After the move the order is a, c, b. An editor still writing to its old index 2 would put
    // the text into b instead of turning "c" into "cXY".
    typeText(third->bundleField(), "XY");
    settle();
    ASSERT_EQ(rules().size(), 3u);
    EXPECT_EQ(rules()[0].bundle, "a");
    EXPECT_EQ(rules()[1].id, c.id);
    EXPECT_EQ(rules()[1].bundle, "cXY");
    EXPECT_EQ(rules()[2].bundle, "b");
    EXPECT_EQ(saves, 3); // the move and one per keystroke
    EXPECT_TRUE(third->bundleField().hasFocus());

    // Moved to the top, its button is the one disabled.
    third->moveUpButton().click();
    settle();
    EXPECT_EQ(rules()[0].id, c.id);
    EXPECT_FALSE(third->moveUpButton().isEnabled());
    EXPECT_TRUE(rulesPage.ruleEditor(a.id)->moveUpButton().isEnabled());
    third->moveUpButton().click(); // disabled: no write
    // Three writes from before and one for the second move.
    EXPECT_EQ(saves, 4);

    // Deleting takes exactly that rule; the others keep their order and editors.
    RuleEditor* first = rulesPage.ruleEditor(a.id);
    // The order is now c, a, b, so the deleted rule is the last one and c, a remain.
    rulesPage.ruleEditor(b.id)->deleteButton().click();
    settle();
    ASSERT_EQ(rules().size(), 2u);
    EXPECT_EQ(rules()[0].id, c.id);
    EXPECT_EQ(rules()[1].id, a.id);
    EXPECT_EQ(rulesPage.ruleEditor(b.id), nullptr);
    EXPECT_EQ(rulesPage.ruleEditor(a.id), first);
}

// Ten characters must give ten writes, from "I" to the full text, with the cursor after the tenth.
// A second observer collects the text at each write, beside the counter of the fixture.
TEST_F(ApplicationsPageTest, EveryKeystrokeIsOneSaveWithTheTextTypedSoFar) {
    PlacementRule rule;
    app().updatePreferences([&](Preferences& p) { p.rules = {rule}; });
    ApplicationsPage& rulesPage = page();
    QLineEdit& title = rulesPage.ruleEditor(rule.id)->titleField();
    title.setFocus();
    std::vector<std::string> stored;
    const Subscription watching =
        app().observePreferences([&](const Preferences& p) { stored.push_back(p.rules[0].titleContains); });
    for (const char key : std::string("Inbox - 10")) {
        typeKey(title, QChar(key));
        settle(); // the page syncs between keystrokes and must not disturb the field
    }
    EXPECT_EQ(saves, 10);
    EXPECT_EQ(stored.front(), "I");
    EXPECT_EQ(stored.back(), "Inbox - 10");
    EXPECT_TRUE(title.hasFocus());
    EXPECT_EQ(title.cursorPosition(), 10);
}

// Follows one rule from its defaults through outside changes and picks by the user. The pickers
// only display stored values, so one they cannot offer must survive until the user chooses
// something else.
TEST_F(ApplicationsPageTest, AddRuleAndThePickersStandForTheStoredValues) {
    ApplicationsPage& rulesPage = page();
    rulesPage.addRuleButton().click();
    settle();
    ASSERT_EQ(rules().size(), 1u);
    EXPECT_EQ(saves, 1);
    RuleEditor& made = *rulesPage.ruleEditor(rules()[0].id);
    EXPECT_EQ(made.bundleField().text(), "");
    EXPECT_EQ(made.titleField().text(), "");
    EXPECT_EQ(made.displayPicker().currentText(), "Current display");
    EXPECT_EQ(made.regionPicker().currentText(), "No preset");
    EXPECT_TRUE(made.enabledToggle().isChecked());
    EXPECT_FALSE(made.floatingToggle().isChecked());
    EXPECT_FALSE(made.excludedToggle().isChecked());

    // A stored display that is not connected stays selected until another option is chosen.
    app().updatePreferences([](Preferences& p) {
        p.rules[0].display = "9";
        p.rules[0].region = Snap::restore;
    });
    settle();
    // "Current display", the two connected displays and an extra entry for the unknown "9".
    EXPECT_EQ(made.displayPicker().count(), 4);
    EXPECT_EQ(made.displayPicker().currentText(), "Disconnected display");
    EXPECT_EQ(made.regionPicker().currentIndex(), -1); // "Restore" is offered nowhere, and kept
    EXPECT_EQ(rules()[0].region, Snap::restore);
    EXPECT_EQ(saves, 2);

    // Calling the signal reports a pick without changing the box's own index, so the page has to
    // take the choice from the argument and then show what was stored.
    made.displayPicker().activated(0); // the user picks "Current display"
    settle();
    EXPECT_EQ(rules()[0].display, std::nullopt);
    // With "9" no longer stored, its extra entry is gone.
    EXPECT_EQ(made.displayPicker().count(), 3);
    // Index 2 is the second connected display, after "Current display" at 0 and display "1" at 1.
    made.displayPicker().activated(2);
    made.regionPicker().activated(3);
    made.floatingToggle().click();
    settle();
    EXPECT_EQ(rules()[0].display, "2");
    EXPECT_EQ(rules()[0].region, Snap::top);
    EXPECT_TRUE(rules()[0].floating);
    // Two writes before the picks, then one each for "Current display", display "2", the region
    // and the floating toggle.
    EXPECT_EQ(saves, 6);

    // Displays come and go without a write.
    app().displays = std::vector<DisplayInfo>{};
    settle();
    EXPECT_EQ(made.displayPicker().currentText(), "Disconnected display");
    EXPECT_EQ(saves, 6);

    // On a list that has rules, the new one comes last.
    const UUID first = rules()[0].id;
    rulesPage.addRuleButton().click();
    settle();
    ASSERT_EQ(rules().size(), 2u);
    EXPECT_EQ(rules()[0].id, first);
    EXPECT_EQ(rules()[1].bundle, "");
    EXPECT_TRUE(rulesPage.ruleEditor(rules()[1].id));
}

TEST_F(ApplicationsPageTest, ARunningApplicationWithoutANameSortsAsTheEmptyNameUnderItsIdentifier) {
    sim.desktop.addApplication(SimApplication{.pid = 31, .bundle = "org.example.Alpha", .name = "Alpha"});
    sim.desktop.addApplication(SimApplication{.pid = 32, .bundle = "org.example.nameless"});
    // This page gets no source of running applications, unlike one made by page() with a source.
    // Its context carries the platform instead, and the menu lists the applications of the
    // simulated desktop.
    ApplicationsPage appsPage(SettingsContext{app(), localizer, state, &app().platform()});
    QMenu& running = appsPage.excludedEditor().runningMenu();
    // The menu is filled when it is about to show. Emitting the signal does that without opening a
    // popup.
    emit running.aboutToShow();
    ASSERT_EQ(running.actions().size(), 2);
    EXPECT_EQ(running.actions()[0]->text(), "org.example.nameless");
    EXPECT_EQ(running.actions()[1]->text(), "Alpha");
}

// The list is changed both by typing and from the menu of running applications, and the two paths
// share the rule against duplicates. Only the typed path empties the draft field.
TEST_F(ApplicationsPageTest, ApplicationListsAddTrimmedTextsOnceAndRemoveEveryEqualEntry) {
    RunningApplication listed{7, "XTerm", "XTerm", false, false, ActivationPolicy::regular};
    ApplicationsPage& appsPage = page([&] { return std::vector<RunningApplication>{listed}; });
    AppListEditor& excluded = appsPage.excludedEditor();

    EXPECT_FALSE(excluded.addButton().isEnabled());
    typeText(excluded.draftField(), "   ");
    EXPECT_FALSE(excluded.addButton().isEnabled());
    // setText does not emit textEdited, so the button must follow changes made by code as well as
    // typing.
    excluded.draftField().setText("  XTerm\n");
    EXPECT_TRUE(excluded.addButton().isEnabled());
    excluded.addButton().click();
    EXPECT_EQ(app().preferences().excluded, (std::vector<std::string>{"XTerm"}));
    EXPECT_EQ(excluded.draftField().text(), "");
    EXPECT_FALSE(excluded.addButton().isEnabled());

    excluded.draftField().setText("XTerm");
    excluded.addButton().click(); // already listed: nothing written, the field still emptied
    EXPECT_EQ(excluded.draftField().text(), "");
    EXPECT_EQ(saves, 1);

    excluded.draftField().setText("xterm");
    excluded.addButton().click();
    // This draft must still be there after the menu choice.
    excluded.draftField().setText("typing");
    emit excluded.runningMenu().aboutToShow();
    ASSERT_EQ(excluded.runningMenu().actions().size(), 1);
    excluded.runningMenu().actions()[0]->trigger(); // listed already: no change
    // One write for "XTerm" and one for "xterm"; the two attempts to add a listed entry wrote
    // nothing.
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(excluded.draftField().text(), "typing");
    // The page's other application list must stay untouched.
    EXPECT_TRUE(app().preferences().floating.empty());

    // Two entries that differ in case are two rows; removing one leaves the other.
    settle();
    // The search comes after settle() so that the row buttons match the stored list. It returns
    // every tool button in the editor, hence the selection by accessible name, which keeps the
    // case of the entry.
    const auto remove = excluded.findChildren<QToolButton*>();
    QToolButton* removeUpper = nullptr;
    for (QToolButton* button : remove)
        if (button->accessibleName() == "Remove XTerm")
            removeUpper = button;
    ASSERT_TRUE(removeUpper);
    removeUpper->click();
    EXPECT_EQ(app().preferences().excluded, (std::vector<std::string>{"xterm"}));
}

} // namespace
} // namespace quillmar::testing
