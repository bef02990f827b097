#pragma once

// The General section: window control and Screen Recording with their requests, pages and checks,
// the login item and start-up options, the settings file commands, and the program's icons.

#include "views/settings/GeneralPresenter.hpp"
#include "views/settings/SettingsPage.hpp"

class QCheckBox;
class QLabel;
class QPushButton;

namespace quillmar {

class GeneralPage final : public SettingsPage {
public:
    explicit GeneralPage(const SettingsContext& context);

private:
    struct StatusRow {
        QLabel* symbol;
        QLabel* text;
    };

    void sync() override;
    StatusRow addStatusRow(FormGroup& group);
    void showStatus(const StatusRow& row, const StatusLine& line);
    void requestAccessibility();
    void requestScreenRecording();
    // Before a settings page opens: the settings window stays open while the user is away there.
    bool keepOpenForSettingsPage();

    const Platform* platform_;
    StatusRow accessibility_;
    QWidget* rebuildHint_;
    QPushButton* requestAccessibility_;
    QPushButton* openAccessibility_;
    StatusRow screenRecording_;
    QWidget* reopenHint_;
    QPushButton* requestScreenRecording_;
    QPushButton* openScreenRecording_;
    QCheckBox* login_;
    QWidget* approvalHint_;
    QWidget* defaultWorkspaceHint_;
    QWidget* shortcutHint_;
};

} // namespace quillmar
