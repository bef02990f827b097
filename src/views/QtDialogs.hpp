#pragma once

// The settings commands' file panels and reset alert as Qt dialogs, window-modal over the settings
// window when it exists. Each is opened without a nested event loop and answers through its completion
// once it closes, exactly once, also when it is closed unanswered; a dialog still open when this object
// goes is closed without an answer, since whoever asked is gone too.

#include "app/Dialogs.hpp"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QObject;
class QWidget;

namespace quillmar {

class QtDialogs final : public Dialogs {
public:
    // `parent` answers the window the dialogs belong to, or null.
    explicit QtDialogs(std::function<QWidget*()> parent);
    ~QtDialogs() override;
    QtDialogs(const QtDialogs&) = delete;
    QtDialogs& operator=(const QtDialogs&) = delete;

    void saveFile(const SavePanel& panel, FileChosen done) override;
    void openFile(const OpenPanel& panel, FileChosen done) override;
    void confirm(const Alert& alert, ButtonChosen done) override;

    // The dialog opened last while it is open, else null.
    QDialog* current() const;

private:
    // Opens the dialog; `answer` runs once it finishes.
    void open(QDialog* dialog, std::function<void(int result)> answer);

    std::function<QWidget*()> parent_;
    // The dialogs' connections end with it, before the dialogs go.
    std::unique_ptr<QObject> context_;
    std::vector<QPointer<QDialog>> dialogs_;
};

} // namespace quillmar
