/*
 * Checks the layout editor together with a working coordinator, so that effects a fake would
 * merely record can be seen in the preferences: one drag layout replacing another, or a shortcut
 * going away with its layout. The tests open the editor section first, act through the page's
 * widgets, and compare the preferences with what the page then shows. Changes made straight to the
 * preferences need a settle() before the widgets are read; choose() runs one itself. Two of the
 * tests also produce a picture.
 */
#include "models/DefaultLayouts.hpp"
#include "views/PageOverFake.hpp"
#include "views/PopulatedSettings.hpp"
#include "views/settings/LayoutEditorPage.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillmar::testing {
namespace {

// The layout editor over the coordinator itself and the busy desktop.
struct LayoutEditorOverApp : PopulatedSettings {
    // Looks the page up anew on each call and throws when the section holds another type, so
    // callers can use the reference without a null check.
    LayoutEditorPage& editor() {
        QWidget& shown = page(SettingsSection::editor);
        if (auto* found = dynamic_cast<LayoutEditorPage*>(&shown))
            return *found;
        throw std::logic_error("no layout editor");
    }
    // Picks the layout by name, as the user does in the picker.
    void choose(const QString& name) {
        QComboBox& picker = editor().layoutPicker();
        // findText gives -1 for a name that is not listed, which the check below stops before it
        // is emitted as a row. With two equal names the first row wins.
        const int index = picker.findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        picker.activated(index);
        settle();
    }
    // Finds the first layout of that name and refers into the coordinator's list. Use the result
    // before the next change to the preferences, or copy what is needed, as the deletion test does
    // with the id.
    const CustomLayout& stored(const std::string& name) {
        for (const CustomLayout& layout : coordinator->preferences().layouts)
            if (layout.name == name)
                return layout;
        throw std::logic_error("no such layout");
    }
};

TEST_F(LayoutEditorOverApp, QuartersPicture) {
    open(SettingsSection::editor);
    choose("Quarters");
    EXPECT_EQ(editor().nameField().text(), "Quarters");
    EXPECT_TRUE(editor().applyButton().isEnabled()); // windows on the active display
    picture("layout-editor-quarters");
}

TEST_F(LayoutEditorOverApp, ADragLayoutTakesOverTheDragTargetsOfItsNewDisplay) {
    AppCoordinator& app = open(SettingsSection::editor);
    const std::vector<DisplayInfo> displays = app.displays.get();
    ASSERT_GE(displays.size(), 2u);
    // Sets up two drag layouts on two different displays and clears the flag of all the others, so
    // that a conflict can arise only from the move below.
    app.updatePreferences([&](Preferences& p) {
        for (CustomLayout& layout : p.layouts) {
            if (layout.name == "Halves")
                layout.display = displays[0].id;
            if (layout.name == "Quarters")
                layout.display = displays[1].id;
            layout.useForDrag = layout.name == "Halves" || layout.name == "Quarters";
        }
    });
    settle();
    choose("Halves");
    QComboBox& display = editor().displayPicker();
    // Moves "Halves" onto the display where "Quarters" is the drag layout. The layout that arrives
    // keeps its flag and the one already there loses it, so the display ends up with one drag
    // layout.
    display.activated(display.findText(QString::fromStdString(displays[1].name)));
    settle();
    EXPECT_EQ(stored("Halves").display, displays[1].id);
    EXPECT_EQ(stored("Halves").useForDrag, true);
    EXPECT_EQ(stored("Quarters").useForDrag, false);
    EXPECT_TRUE(app.preferences().customDrag);
    EXPECT_TRUE(editor().dragToggle().isChecked());
}

TEST_F(LayoutEditorOverApp, DeletingTakesTheLayoutAndItsShortcutAndSelectsTheFirst) {
    AppCoordinator& app = open(SettingsSection::editor);
    const UUID quarters = stored("Quarters").id;
    app.updatePreferences([&](Preferences& p) {
        // The key is "layout." followed by the layout's id, the same id that the layout's apply
        // action carries, so this entry belongs to "Quarters".
        p.shortcuts["layout." + quarters.uuidString()] = Shortcut{12, 0x1000, "⌃Q"};
    });
    choose("Quarters");
    menuItem(editor().actionsMenu(), "Delete Layout\u2026")->trigger();
    QMessageBox* dialog = editor().deleteDialog();
    ASSERT_TRUE(dialog);
    // Confirms by role, so the loop does not depend on the order of the dialog's buttons.
    for (QAbstractButton* button : dialog->buttons())
        if (dialog->buttonRole(button) == QMessageBox::DestructiveRole)
            button->click();
    settle();
    // Relies on the populated preferences starting with as many layouts as there are built-ins;
    // one fewer must be left.
    EXPECT_EQ(app.preferences().layouts.size(), DefaultLayouts::all().size() - 1);
    EXPECT_FALSE(app.preferences().shortcuts.contains("layout." + quarters.uuidString()));
    EXPECT_EQ(editor().selection(), app.preferences().layouts.front().id);
    EXPECT_EQ(editor().layoutPicker().currentText(), "Halves");
    // "Quarters" is now missing by id and by name, so there is something to restore again.
    EXPECT_TRUE(editor().restoreItem().isEnabled());
}

TEST_F(LayoutEditorOverApp, DeletingTheOnlyLayoutLeavesTheEmptyState) {
    AppCoordinator& app = open(SettingsSection::editor);
    // Keeps the first layout alone. The page must still have a selection afterwards, since the
    // delete action works on the selected layout.
    app.updatePreferences([](Preferences& p) { p.layouts.resize(1); });
    settle();
    ASSERT_TRUE(editor().selection());
    menuItem(editor().actionsMenu(), "Delete Layout\u2026")->trigger();
    ASSERT_TRUE(editor().deleteDialog());
    for (QAbstractButton* button : editor().deleteDialog()->buttons())
        if (editor().deleteDialog()->buttonRole(button) == QMessageBox::DestructiveRole)
            button->click();
    settle();
    EXPECT_TRUE(app.preferences().layouts.empty());
    EXPECT_FALSE(editor().selection());
    EXPECT_FALSE(editor().emptyState().isHidden());
    EXPECT_TRUE(editor().editingColumn().isHidden());
    // The one row left is the placeholder.
    EXPECT_EQ(editor().layoutPicker().count(), 1);
    picture("layout-editor-empty");
}

} // namespace
} // namespace quillmar::testing
