/*
 * Shows file and message dialogs without blocking: each call creates one on the heap, opens it and
 * returns, and the answer arrives later through the callback, empty when nothing was chosen. The
 * dialogs delete themselves on closing, so the handlers read the choice while the dialog still
 * exists.
 */
#include "views/QtDialogs.hpp"

#include "views/QtText.hpp"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace quillmar {

namespace {

QString filter(FileKind) {
    return QStringLiteral("JSON (*.json)");
}

void openFileDialog(QFileDialog* dialog, Dialogs::FileChosen done) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Window modality blocks just the parent's window; without a parent the whole application is
    // blocked instead.
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setNameFilter(filter(FileKind::json));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList files = dialog->selectedFiles();
        // The result is tested too, since a cancelled dialog may still report a selected file.
        if (result == QDialog::Accepted && !files.isEmpty())
            done(std::filesystem::path(files.front().toStdString()));
        else
            done(std::nullopt);
    });
    dialog->open();
}

} // namespace

void QtDialogs::saveFile(const SavePanel& panel, FileChosen done) {
    auto* dialog = new QFileDialog(parent_());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets this one: "desk" becomes "desk.json".
    dialog->setDefaultSuffix(QStringLiteral("json"));
    dialog->selectFile(qtText(panel.proposedName));
    openFileDialog(dialog, std::move(done));
}

void QtDialogs::openFile(const OpenPanel&, FileChosen done) {
    auto* dialog = new QFileDialog(parent_());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    openFileDialog(dialog, std::move(done));
}

void QtDialogs::confirm(const Alert& alert, ButtonChosen done) {
    auto* box = new QMessageBox(parent_());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(box->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    box->setIcon(QMessageBox::Warning);
    // Keeps Qt from reading markup into a message that happens to contain it.
    box->setTextFormat(Qt::PlainText);
    box->setText(qtText(alert.message));
    box->setInformativeText(qtText(alert.informative));
    // Shared with the handler, which runs after this function has returned. The order is that of
    // `alert.buttons`, because the answer is an index into it.
    auto buttons = std::make_shared<std::vector<QAbstractButton*>>();
    for (const AlertButton& button : alert.buttons)
        buttons->push_back(box->addButton(menuText(button.title), button.destructive
                                                                      ? QMessageBox::DestructiveRole
                                                                      : QMessageBox::AcceptRole));
    // Escape counts as the last button: with two buttons it answers 1.
    if (!buttons->empty())
        box->setEscapeButton(buttons->back());
    // The signal's number is ignored, as it does not give the position of a custom button. Without
    // any alert buttons Qt adds its own OK, which is not in the list and so answers with nothing.
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, done = std::move(done)](int) {
        const auto chosen = std::find(buttons->begin(), buttons->end(), box->clickedButton());
        if (chosen == buttons->end())
            done(std::nullopt);
        else
            done(static_cast<std::size_t>(chosen - buttons->begin()));
    });
    box->open();
}

} // namespace quillmar
