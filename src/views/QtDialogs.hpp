#pragma once

// The settings commands' file panels and reset alert as Qt dialogs. Each is opened without a nested
// event loop and answers through its completion once it finishes, exactly once; a dialog still open
// when this object goes is closed without an answer, since whoever asked is gone too.

#include "app/Dialogs.hpp"

#include <QPointer>

#include <memory>
#include <vector>

class QDialog;
class QObject;
class QWidget;

namespace quillmar {

class QtDialogs final : public Dialogs {
public:
    // The dialogs open over `parent` when there is one.
    explicit QtDialogs(QWidget* parent = nullptr);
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

    QWidget* parent_;
    // The dialogs' connections end with it, before the dialogs go.
    std::unique_ptr<QObject> context_;
    std::vector<QPointer<QDialog>> dialogs_;
};

} // namespace quillmar
