#include "views/QtDialogs.hpp"

#include "views/QtText.hpp"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace quillmar {

namespace {

QString nameFilter(FileKind kind) {
    switch (kind) {
    case FileKind::json:
        break;
    }
    return QStringLiteral("JSON (*.json)");
}

QString suffix(FileKind kind) {
    switch (kind) {
    case FileKind::json:
        break;
    }
    return QStringLiteral("json");
}

std::optional<std::filesystem::path> chosenFile(const QFileDialog& dialog, int result) {
    const QStringList files = dialog.selectedFiles();
    if (result != QDialog::Accepted || files.isEmpty())
        return std::nullopt;
    return std::filesystem::path(files.front().toStdString());
}

} // namespace

QtDialogs::QtDialogs(std::function<QWidget*()> parent)
    : parent_(std::move(parent)), context_(std::make_unique<QObject>()) {}

QtDialogs::~QtDialogs() {
    context_.reset();
    for (const QPointer<QDialog>& dialog : dialogs_)
        delete dialog.data();
}

void QtDialogs::saveFile(const SavePanel& panel, FileChosen done) {
    auto* dialog = new QFileDialog(parent_());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(nameFilter(panel.kind));
    // A name typed without the extension still names a JSON file.
    dialog->setDefaultSuffix(suffix(panel.kind));
    dialog->selectFile(qtText(panel.proposedName));
    open(dialog, [dialog, done = std::move(done)](int result) { done(chosenFile(*dialog, result)); });
}

void QtDialogs::openFile(const OpenPanel& panel, FileChosen done) {
    auto* dialog = new QFileDialog(parent_());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter(panel.kind));
    open(dialog, [dialog, done = std::move(done)](int result) { done(chosenFile(*dialog, result)); });
}

void QtDialogs::confirm(const Alert& alert, ButtonChosen done) {
    auto* box = new QMessageBox(parent_());
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(qtText(alert.message));
    box->setInformativeText(qtText(alert.informative));
    std::vector<QAbstractButton*> buttons;
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        const AlertButton& button = alert.buttons[i];
        const bool last = i + 1 == alert.buttons.size();
        const auto role = button.destructive ? QMessageBox::DestructiveRole
                          : last             ? QMessageBox::RejectRole
                                             : QMessageBox::AcceptRole;
        buttons.push_back(box->addButton(menuText(button.title), role));
    }
    if (!buttons.empty()) {
        box->setDefaultButton(static_cast<QPushButton*>(buttons.front()));
        box->setEscapeButton(buttons.back());
    }
    open(box, [box, buttons, done = std::move(done)](int) {
        const auto found = std::find(buttons.begin(), buttons.end(), box->clickedButton());
        done(found == buttons.end()
                 ? std::nullopt
                 : std::optional<std::size_t>(static_cast<std::size_t>(found - buttons.begin())));
    });
}

void QtDialogs::open(QDialog* dialog, std::function<void(int result)> answer) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    std::erase_if(dialogs_, [](const QPointer<QDialog>& gone) { return gone.isNull(); });
    dialogs_.emplace_back(dialog);
    QObject::connect(dialog, &QDialog::finished, context_.get(), std::move(answer), Qt::SingleShotConnection);
    // Not exec(): the coordinator's loop keeps running while the dialog is open.
    dialog->open();
}

QDialog* QtDialogs::current() const {
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it)
        if (*it && (*it)->isVisible())
            return it->data();
    return nullptr;
}

} // namespace quillmar
