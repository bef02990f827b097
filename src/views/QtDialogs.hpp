#pragma once

// The settings commands' file panels and confirmation alert as Qt dialogs, window-modal over the
// settings window when it exists. Each opens and returns at once; its answer comes when it closes,
// exactly once, also when it is closed unanswered.

#include "app/Dialogs.hpp"

#include <functional>

class QWidget;

namespace quillmar {

class QtDialogs final : public Dialogs {
public:
    // `parent` answers the window the dialogs belong to, or null.
    explicit QtDialogs(std::function<QWidget*()> parent) : parent_(std::move(parent)) {}

    void saveFile(const SavePanel& panel, FileChosen done) override;
    void openFile(const OpenPanel& panel, FileChosen done) override;
    void confirm(const Alert& alert, ButtonChosen done) override;

private:
    std::function<QWidget*()> parent_;
};

} // namespace quillmar
