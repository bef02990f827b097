/*
 * Drives the layout editor page over a fake coordinator and checks both what the page shows and
 * what it asks to be stored. A test seeds the layouts first, then creates the page with page(),
 * acts through the page's own widgets and menus, and reads the outcome from stored(), saves() and
 * the fake's recorded calls and ids. Writes are visible in stored() straight away, while some page
 * state, such as whether a button is enabled, follows a change made elsewhere once settle() has
 * run. In the layout picker row 0 is the "Select a layout" entry, so row n stands for stored()[n -
 * 1].
 */
#include "views/settings/LayoutEditorPage.hpp"

#include "models/DefaultLayouts.hpp"
#include "views/PageOverFake.hpp"
#include "views/Typing.hpp"
#include "views/settings/ArrangeLayoutsSheet.hpp"
#include "views/settings/RangeSetting.hpp"
#include "views/settings/ZoneEditor.hpp"
#include "views/settings/ZoneSteppers.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

// GoogleTest builds a new fixture for each test, so recorded calls, preferences and displays never
// carry over from one test to the next.
struct LayoutEditorPageTest : PageOverFake<LayoutEditorPage> {
    LayoutEditorPageTest() {
        // The order here is the order of the display picker's rows after "Active": id "1" is row 1
        // and id "2" is row 2. The second display starts at x = 1440, where the first one ends.
        coordinator.displays = std::vector<DisplayInfo>{
            DisplayInfo{"1", "Built-in", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true},
            DisplayInfo{"2", "DELL U2720Q", Rect(1440, 0, 2560, 1440), Rect(1440, 0, 2560, 1440), false}};
    }
    // Starts from default preferences, so whatever was there before is replaced and not merged.
    // The tests call it before page(), because the first showing already selects a layout.
    void seedLayouts(std::vector<CustomLayout> layouts) {
        Preferences p;
        p.layouts = std::move(layouts);
        coordinator.seed(p);
    }
    // Refers to the coordinator's own list, so each call sees the latest write. Copy an id out
    // before an edit that can add or remove layouts, as a kept reference to an element may no
    // longer be valid.
    const std::vector<CustomLayout>& stored() const { return coordinator.preferences().layouts; }
    int count(const std::string& call) const {
        return static_cast<int>(std::count(coordinator.calls.begin(), coordinator.calls.end(), call));
    }
    static std::vector<std::string> names(const std::vector<CustomLayout>& layouts) {
        std::vector<std::string> found;
        for (const CustomLayout& layout : layouts)
            found.push_back(layout.name);
        return found;
    }
    // Returns the row texts in row order, with the fixed first row included, so the size is one
    // more than the number of layouts.
    static std::vector<QString> entries(const QComboBox& box) {
        std::vector<QString> found;
        for (int i = 0; i < box.count(); ++i)
            found.push_back(box.itemText(i));
        return found;
    }
};

TEST_F(LayoutEditorPageTest, WithNoLayoutsOnlyRestoringHelpsAndItSelectsTheFirstBuiltIn) {
    seedLayouts({});
    LayoutEditorPage& editor = page();
    // The placeholder row stays when there is nothing to choose, so the picker is never without an
    // entry here.
    EXPECT_EQ(entries(editor.layoutPicker()), std::vector<QString>{"Select a layout"});
    EXPECT_FALSE(editor.emptyState().isHidden());
    EXPECT_TRUE(editor.editingColumn().isHidden());
    EXPECT_FALSE(editor.selection());
    ASSERT_TRUE(editor.restoreItem().isEnabled());

    // All the missing layouts come back in one write, not one write per layout, and the page
    // selects the first of them without waiting for settle().
    editor.restoreItem().trigger();
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(names(stored()), names(DefaultLayouts::all()));
    EXPECT_EQ(editor.selection(), DefaultLayouts::all()[0].id);
    EXPECT_EQ(editor.layoutPicker().currentText(), "Halves");
    EXPECT_TRUE(editor.emptyState().isHidden());
    settle();
    // Nothing is missing any more, so the action turns itself off once the page has synced with
    // the stored list.
    EXPECT_FALSE(editor.restoreItem().isEnabled());
}

TEST_F(LayoutEditorPageTest, APresetAppendsOneLayoutAndSelectsItWhateverIsSelected) {
    seedLayouts(DefaultLayouts::all());
    LayoutEditorPage& editor = page();
    EXPECT_EQ(editor.selection(), stored()[0].id); // shown with none: the first
    // The blank preset is used twice on purpose: a repeated name is accepted, and the new layout
    // is selected by its own id even though its name equals that of the one before.
    for (const char* item : {"Quarters", "Blank Layout", "Blank Layout"}) {
        menuItem(editor.newLayoutMenu(), item)->trigger();
        EXPECT_EQ(editor.selection(), stored().back().id);
        EXPECT_EQ(editor.nameField().text(), QString::fromStdString(stored().back().name));
    }
    EXPECT_EQ(saves(), 3);
    EXPECT_EQ(names(stored()).back(), "Untitled Layout");
    // Six built-ins were seeded, so the three new layouts are stored at 6, 7 and 8. The picker
    // shows them one row lower because of its placeholder: "Quarters" at row 7, the last one at
    // row 9, ten rows in all.
    EXPECT_EQ(stored()[6].name, "Quarters");
    EXPECT_NE(stored()[7].id, stored()[8].id);
    EXPECT_EQ(editor.layoutPicker().currentIndex(), 9);
    EXPECT_EQ(entries(editor.layoutPicker()).size(), 10u);
    EXPECT_EQ(editor.layoutPicker().itemText(7), "Quarters");
}

TEST_F(LayoutEditorPageTest, EachShowingOfTheSectionStartsAgainFromTheFirstLayout) {
    seedLayouts(DefaultLayouts::all());
    LayoutEditorPage& editor = page();
    // Emitting activated stands for a pick by the user; setting the current index from code would
    // not emit it. Row 4 is stored()[3].
    editor.layoutPicker().activated(4);
    EXPECT_EQ(editor.selection(), stored()[3].id);
    editor.hide();
    editor.show();
    EXPECT_EQ(editor.selection(), stored()[0].id);
    EXPECT_EQ(editor.nameField().text(), "Halves");
    // Choosing a layout and showing the section are not edits, so neither may write preferences.
    EXPECT_EQ(saves(), 0);
}

TEST_F(LayoutEditorPageTest, ChoosingTheSameLayoutAgainOrShowingTheSectionAgainClearsTheSelectedZone) {
    seedLayouts(DefaultLayouts::all());
    LayoutEditorPage& editor = page();
    ZoneEditor& zones = editor.zoneEditor();
    // Adding a zone leaves it selected with its steppers showing, which gives both halves of the
    // test the same starting point. Each call costs one save.
    const auto selectAZone = [&] {
        zones.addButton().click(); // the added zone is selected
        ASSERT_TRUE(zones.selectedZone());
        ASSERT_FALSE(zones.steppers().isHidden());
    };
    selectAZone();
    // The layout's id does not change here, so a page that reset its zone editor only on a changed
    // id would keep the old zone selected.
    editor.layoutPicker().activated(1); // the layout already edited
    EXPECT_EQ(editor.selection(), stored()[0].id);
    EXPECT_FALSE(zones.selectedZone());
    EXPECT_TRUE(zones.steppers().isHidden());

    selectAZone();
    editor.hide();
    editor.show(); // the first layout again, which was being edited
    EXPECT_EQ(editor.selection(), stored()[0].id);
    EXPECT_FALSE(zones.selectedZone());
    EXPECT_TRUE(zones.steppers().isHidden());
    EXPECT_EQ(saves(), 2); // the two added zones only
}

TEST_F(LayoutEditorPageTest, EveryKeystrokeOfTheNameIsOneSaveOfThatLayoutAndTheFieldKeepsFocus) {
    seedLayouts(DefaultLayouts::all());
    LayoutEditorPage& editor = page();
    editor.layoutPicker().activated(2); // "Quarters"
    QLineEdit& name = editor.nameField();
    name.setFocus();
    name.selectAll();
    // The text has 11 characters and the loop adds 3 more, which gives the 14 saves and the cursor
    // position 14 below. The first key replaces the selected old name and still counts as one
    // save. The ampersand has to reach the picker as typed.
    typeText(name, "Grid & more");
    for (int i = 0; i < 3; ++i) {
        typeKey(name, QChar('!'));
        settle(); // syncs between keystrokes leave the field alone
    }
    EXPECT_EQ(saves(), 14);
    EXPECT_EQ(stored()[1].name, "Grid & more!!!");
    EXPECT_EQ(stored()[0].name, "Halves");
    EXPECT_TRUE(name.hasFocus());
    EXPECT_EQ(name.cursorPosition(), 14);
    EXPECT_EQ(editor.layoutPicker().currentText(), "Grid & more!!!");

    // An empty name is allowed and is an empty entry of the picker.
    name.selectAll();
    // A key event edits the field the way a user does. QLineEdit emits textEdited for such edits
    // but not for setText, so setting the text from code would be a different case.
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(&name, &erase);
    settle();
    EXPECT_EQ(stored()[1].name, "");
    EXPECT_EQ(editor.layoutPicker().currentText(), "");
    // The layout is still selected by id, so an empty name must not be taken for having no
    // selection.
    EXPECT_FALSE(editor.emptyState().isVisible());
}

TEST_F(LayoutEditorPageTest, MovingTheDragLayoutToAnotherDisplayStoresItThenKeepsItTheDragLayoutOnce) {
    // The first layout is the drag layout of a connected display; the second is assigned to "9",
    // an id that none of the fixture's displays has.
    CustomLayout drag = DefaultLayouts::all()[0];
    drag.display = "1";
    drag.useForDrag = true;
    CustomLayout gone = DefaultLayouts::all()[1];
    gone.display = "9";
    seedLayouts({drag, gone});
    LayoutEditorPage& editor = page();
    QComboBox& display = editor.displayPicker();
    EXPECT_EQ(entries(display), (std::vector<QString>{"Active", "Built-in", "DELL U2720Q"}));
    EXPECT_EQ(display.currentText(), "Built-in");
    EXPECT_TRUE(editor.dragToggle().isChecked());

    display.activated(1); // the same display: nothing
    EXPECT_TRUE(coordinator.calls.empty());
    display.activated(2);
    // The order matters: the new display is stored before setDragLayout is called, so that call
    // finds the layout already on its new display. Two calls leave a single id, that of the moved
    // layout.
    EXPECT_EQ(coordinator.calls, (std::vector<std::string>{"preferencesChanged", "setDragLayout(true)"}));
    EXPECT_EQ(coordinator.ids, std::vector<UUID>{drag.id});
    EXPECT_EQ(stored()[0].display, "2");

    // Not a drag layout: only the display is stored. A display that is gone shows as "Disconnected"
    // until "Active" clears it.
    coordinator.calls.clear();
    editor.layoutPicker().activated(2);
    // "Disconnected" is put in at row 1 and pushes the real displays down by one, while "Active"
    // keeps row 0.
    EXPECT_EQ(entries(display), (std::vector<QString>{"Active", "Disconnected", "Built-in", "DELL U2720Q"}));
    EXPECT_EQ(display.currentText(), "Disconnected");
    EXPECT_FALSE(editor.dragToggle().isChecked());
    display.activated(0);
    EXPECT_EQ(coordinator.calls, std::vector<std::string>{"preferencesChanged"});
    // "Active" is stored as no display at all, not as an id of its own.
    EXPECT_EQ(stored()[1].display, std::nullopt);
    settle();
    // With no missing display to stand for, the "Disconnected" row goes at the next sync and three
    // rows are left.
    EXPECT_EQ(entries(display).size(), 3u);
}

TEST_F(LayoutEditorPageTest, TheDragBoxWritesTheSelectedLayoutOnly) {
    seedLayouts(DefaultLayouts::all());
    LayoutEditorPage& editor = page();
    editor.layoutPicker().activated(3);
    editor.dragToggle().click();
    // The page hands the change to the coordinator and does not write the flag itself, so no
    // "preferencesChanged" is recorded.
    EXPECT_EQ(coordinator.calls, std::vector<std::string>{"setDragLayout(true)"});
    EXPECT_EQ(coordinator.ids, std::vector<UUID>{stored()[2].id});
    // The coordinator's fake changed nothing: the toggle shows the stored value again.
    settle();
    EXPECT_FALSE(editor.dragToggle().isChecked());

    EXPECT_EQ(editor.gapRow().readout().text(), "8 px");
    // triggerAction moves the slider as a user action would. Each slider goes from 8 to its
    // maximum in one step, thus one save each: 48 for the gap and 64 for the margin. The first
    // layout keeps 8 for both, which shows that the edit stays with the selected one.
    editor.gapRow().slider().triggerAction(QAbstractSlider::SliderToMaximum);
    editor.marginRow().slider().triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(saves(), 2);
    EXPECT_EQ(stored()[2].gap, 48);
    EXPECT_EQ(stored()[2].margin, 64);
    EXPECT_EQ(stored()[0].gap, 8);
    EXPECT_EQ(stored()[0].margin, 8);
}

TEST_F(LayoutEditorPageTest, ApplyNeedsTrustIdlenessZonesAndWindowsAndAppliesTheStoredLayout) {
    CustomLayout empty = DefaultLayouts::all()[0];
    empty.zones.clear();
    seedLayouts({DefaultLayouts::all()[1], empty});
    LayoutEditorPage& editor = page();
    QPushButton& apply = editor.applyButton();
    EXPECT_FALSE(apply.isEnabled()); // no window would be arranged
    coordinator.candidates = {ManagedWindow{}};
    coordinator.windows = std::vector<ManagedWindow>{}; // what changes the candidates is watched
    settle();
    EXPECT_TRUE(apply.isEnabled());
    // Each pair breaks one condition and leaves the other fulfilled: first not trusted but idle,
    // then trusted but busy.
    for (const auto& [trusted, busy] : {std::pair{false, false}, std::pair{true, true}}) {
        coordinator.trusted = trusted;
        coordinator.busy = busy;
        settle();
        EXPECT_FALSE(apply.isEnabled());
    }
    // The last pair left trusted at true, so clearing busy is enough to make the button usable
    // again.
    coordinator.busy = false;
    settle();
    apply.click();
    EXPECT_EQ(coordinator.calls, std::vector<std::string>{"applyCustom"});
    EXPECT_EQ(coordinator.ids, std::vector<UUID>{stored()[0].id});
    // Row 2 is the layout whose zones were cleared. Trust, idleness and windows still hold, so the
    // zones alone decide.
    editor.layoutPicker().activated(2);
    EXPECT_FALSE(apply.isEnabled()); // no zones
}

TEST_F(LayoutEditorPageTest, AssignShortcutRecordsTheLayoutsApplyAction) {
    seedLayouts(DefaultLayouts::all());
    LayoutEditorPage& editor = page();
    editor.layoutPicker().activated(2);
    menuItem(editor.actionsMenu(), "Assign Shortcut\u2026")->trigger();
    // The menu item only announces which action is to be recorded. No shortcut is stored at this
    // point, hence no save.
    ASSERT_TRUE(state.recording.get());
    EXPECT_EQ(state.recording.get()->id, "layout." + stored()[1].id.uuidString());
    EXPECT_EQ(state.recording.get()->title, "Apply Quarters");
    EXPECT_EQ(saves(), 0);
}

TEST_F(LayoutEditorPageTest, DeletingAsksFirstAndCancellingChangesNothing) {
    seedLayouts(DefaultLayouts::all());
    LayoutEditorPage& editor = page();
    editor.layoutPicker().activated(3);
    menuItem(editor.actionsMenu(), "Delete Layout\u2026")->trigger();
    QMessageBox* dialog = editor.deleteDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible()); // opened, not run in a loop of its own
    EXPECT_EQ(dialog->text(), "Delete this layout?");
    // Return presses the default button of a message box, so it has to be the one that keeps the
    // layout.
    EXPECT_EQ(dialog->defaultButton(), dialog->button(QMessageBox::Cancel));
    dialog->button(QMessageBox::Cancel)->click();
    settle();
    EXPECT_FALSE(editor.deleteDialog());
    EXPECT_TRUE(coordinator.calls.empty());
    EXPECT_EQ(editor.selection(), stored()[2].id);

    menuItem(editor.actionsMenu(), "Delete Layout\u2026")->trigger();
    dialog = editor.deleteDialog();
    ASSERT_TRUE(dialog);
    QAbstractButton* confirm = nullptr;
    // The confirming button is found by its role and not by a standard button value, and its text
    // is checked afterwards.
    for (QAbstractButton* button : dialog->buttons())
        if (dialog->buttonRole(button) == QMessageBox::DestructiveRole)
            confirm = button;
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), "Delete Layout");
    confirm->click();
    EXPECT_EQ(coordinator.calls, std::vector<std::string>{"deleteLayout"});
    // The fake records the deletion but leaves the list as it is, so stored()[2] is still the
    // layout that was asked about. The move to the first layout is therefore the page's own doing.
    EXPECT_EQ(coordinator.ids, std::vector<UUID>{stored()[2].id});
    EXPECT_EQ(editor.selection(), stored()[0].id); // then the first of the list
}

TEST_F(LayoutEditorPageTest, ASelectedLayoutThatGoesShowsTheEmptyStateUntilAnotherIsChosen) {
    seedLayouts(DefaultLayouts::all());
    LayoutEditorPage& editor = page();
    const UUID quarters = stored()[1].id;
    editor.layoutPicker().activated(2);
    // Removes the layout behind the page's back, as a change from elsewhere would. This is the one
    // save counted at the end; the picks after it write nothing.
    coordinator.updatePreferences(
        [&](Preferences& p) { std::erase_if(p.layouts, [&](auto& l) { return l.id == quarters; }); });
    settle();
    EXPECT_FALSE(editor.emptyState().isHidden());
    EXPECT_TRUE(editor.editingColumn().isHidden());
    // No row stands for the missing id, so the picker shows none. That differs from row 0, which
    // means that nothing was chosen.
    EXPECT_EQ(editor.layoutPicker().currentIndex(), -1);
    editor.layoutPicker().activated(1);
    EXPECT_TRUE(editor.emptyState().isHidden());
    EXPECT_EQ(editor.nameField().text(), "Halves");
    editor.layoutPicker().activated(0); // "Select a layout"
    EXPECT_FALSE(editor.selection());
    EXPECT_FALSE(editor.emptyState().isHidden());
    EXPECT_EQ(saves(), 1);
}

TEST_F(LayoutEditorPageTest, EachDropInTheArrangeSheetIsOneWriteOfTheNewOrder) {
    seedLayouts(DefaultLayouts::all());
    LayoutEditorPage& editor = page();
    menuItem(editor.actionsMenu(), "Arrange Layouts\u2026")->trigger();
    ArrangeLayoutsSheet* sheet = editor.arrangeSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->isModal());
    LayoutOrderList& list = sheet->list();
    ASSERT_EQ(list.count(), 6);
    EXPECT_EQ(list.item(0)->text(), "Halves");

    // "Halves" dropped on the lower half of "ThirdsColumn": after it.
    list.setCurrentRow(0);
    const QRect target = list.visualItemRect(list.item(2));
    // Qt hands a drop to the list only during a drag that it started itself, which the offscreen
    // platform cannot run; this is what the drop does.
    ASSERT_TRUE(list.dropAt(QPoint(target.center().x(), target.bottom() - 1)));
    // The drop point lies in the lower half of row 2, so the row goes in front of row 3. With
    // "Halves" taken out of row 0 the rows above it move up, and it ends at row 2 of the list,
    // which is row 3 of the picker.
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(names(stored()), (std::vector<std::string>{"Quarters", "ThirdsColumn", "Halves", "ThirdsRow",
                                                         "TwoThirdsColumn", "TwoThirdsRow"}));
    settle();
    EXPECT_EQ(list.item(2)->text(), "Halves");
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(editor.layoutPicker().itemText(3), "Halves"); // the picker follows at once

    // The order was stored by the drop itself, so closing the sheet adds no second save.
    sheet->doneButton().click();
    settle();
    EXPECT_FALSE(editor.arrangeSheet());
    EXPECT_EQ(saves(), 1);
}

} // namespace
} // namespace quillmar::testing
