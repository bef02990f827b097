#include "views/QtDialogs.hpp"

#include "views/ViewsTestApplication.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quillmar::testing {
namespace {

template <class Dialog>
Dialog* openDialog() {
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
    EXPECT_EQ(files, (std::vector<std::optional<std::filesystem::path>>{std::nullopt}));
}

struct QtDialogsTest : ::testing::Test {
    QtDialogsTest() { viewsTestApplication(); }
    ~QtDialogsTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QtDialogs dialogs{[] { return nullptr; }};
    std::vector<std::optional<std::filesystem::path>> files;
    std::vector<std::optional<std::size_t>> buttons;

    Dialogs::FileChosen recordFile() {
        return [this](std::optional<std::filesystem::path> file) { files.push_back(std::move(file)); };
    }
};

TEST_F(QtDialogsTest, TheSavePanelProposesTheNameOffersJsonAndAnswersOnceWhenItFinishes) {
    dialogs.saveFile(SavePanel{"Quillmar Settings.json", FileKind::json}, recordFile());
    EXPECT_TRUE(files.empty());
    auto* panel = qobject_cast<QFileDialog*>(dialogs.current());
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(panel->nameFilters(), QStringList{"JSON (*.json)"});
    ASSERT_EQ(panel->selectedFiles().size(), 1);
    EXPECT_TRUE(panel->selectedFiles().front().endsWith("/Quillmar Settings.json"));

    QTemporaryDir directory;
    panel->selectFile(directory.filePath("exported"));
    static_cast<QDialog*>(panel)->accept();
    panel->reject(); // after the answer: nothing more
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.front(), std::filesystem::path(directory.filePath("exported.json").toStdString()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialogs.current(), nullptr);
}

TEST_F(QtDialogsTest, ACancelledOpenPanelAnswersNothing) {
    dialogs.openFile(OpenPanel{FileKind::json}, recordFile());
    auto* panel = qobject_cast<QFileDialog*>(dialogs.current());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(panel->nameFilters(), QStringList{"JSON (*.json)"});
    panel->reject();
    EXPECT_EQ(files, (std::vector<std::optional<std::filesystem::path>>{std::nullopt}));
}

TEST_F(QtDialogsTest, TheAlertMarksTheDestructiveButtonAndEscapeChoosesTheLast) {
    const Alert alert{"Reset all Quillmar settings?",
                      "This cannot be undone.",
                      {AlertButton{"Reset", true}, AlertButton{"Cancel", false}}};
    const auto record = [this](std::optional<std::size_t> chosen) { buttons.push_back(chosen); };

    dialogs.confirm(alert, record);
    auto* box = qobject_cast<QMessageBox*>(dialogs.current());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Reset all Quillmar settings?");
    EXPECT_EQ(box->informativeText(), "This cannot be undone.");
    ASSERT_EQ(box->buttons().size(), 2);
    QAbstractButton* reset = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == "Reset")
            reset = button;
    ASSERT_TRUE(reset);
    EXPECT_EQ(box->buttonRole(reset), QMessageBox::DestructiveRole);
    EXPECT_EQ(box->buttonRole(box->escapeButton()), QMessageBox::RejectRole);
    EXPECT_EQ(box->escapeButton()->text(), "Cancel");
    EXPECT_TRUE(buttons.empty());
    reset->click();
    EXPECT_EQ(buttons, (std::vector<std::optional<std::size_t>>{0}));

    dialogs.confirm(alert, record);
    box = qobject_cast<QMessageBox*>(dialogs.current());
    ASSERT_TRUE(box);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &escape);
    EXPECT_EQ(buttons, (std::vector<std::optional<std::size_t>>{0, 1}));
}

TEST_F(QtDialogsTest, DialogsStillOpenWhenTheyGoAnswerNothing) {
    {
        QtDialogs leaving([] { return nullptr; });
        leaving.saveFile(SavePanel{"Quillmar Settings.json", FileKind::json}, recordFile());
        leaving.confirm(Alert{"?", "", {AlertButton{"OK", false}}},
                        [this](std::optional<std::size_t> chosen) { buttons.push_back(chosen); });
    }
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(buttons.empty());
}

} // namespace
} // namespace quillmar::testing
