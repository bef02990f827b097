/*
 * Drives real dialogs with nobody at the screen. Each request hands over a callback, the test
 * finds the open dialog among the application's top-level widgets, clicks or rejects it, then
 * turns the event loop so that the answer is certain to have arrived. Answers are appended to
 * vectors, so a second delivery would show as an extra element.
 */
#include "views/QtDialogs.hpp"

#include "views/ViewsTestApplication.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

template <class Dialog>
Dialog* openDialog() {
    // Visibility is checked too, since a closed dialog can stay among the top-level widgets until
    // it is deleted.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST(QtDialogs, AnswersComeOnceWhenTheDialogCloses) {
    viewsTestApplication();
    QtDialogs dialogs([] { return nullptr; });

    std::vector<std::optional<std::size_t>> chosen;
    dialogs.confirm(
        Alert{"Reset all settings?", "This cannot be undone.", {{"Reset & Quit", true}, {"Cancel", false}}},
        [&](std::optional<std::size_t> index) { chosen.push_back(index); });
    EXPECT_TRUE(chosen.empty()) << "never inside the call";
    auto* box = openDialog<QMessageBox>();
    ASSERT_TRUE(box);
    ASSERT_EQ(box->buttons().size(), 2);
    EXPECT_EQ(box->escapeButton()->text(), "Cancel");
    QAbstractButton* reset = nullptr;
    // Qt reads a single & in a button's text as a shortcut marker, so a literal one has to be
    // doubled.
    for (QAbstractButton* button : box->buttons())
        if (button->text() == "Reset && Quit")
            reset = button;
    ASSERT_TRUE(reset) << "the title's & stays itself";
    reset->click();
    QApplication::processEvents();
    EXPECT_EQ(chosen, (std::vector<std::optional<std::size_t>>{0}));

    std::vector<std::optional<std::filesystem::path>> files;
    dialogs.openFile(OpenPanel{}, [&](std::optional<std::filesystem::path> file) { files.push_back(file); });
    auto* panel = openDialog<QFileDialog>();
    ASSERT_TRUE(panel);
    panel->reject();
    QApplication::processEvents();
    // Dismissal is an answer as well: one call carrying no file.
    EXPECT_EQ(files, (std::vector<std::optional<std::filesystem::path>>{std::nullopt}));
}

} // namespace
} // namespace quillmar::testing
