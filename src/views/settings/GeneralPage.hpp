#pragma once

// The General section: window control and Screen Recording with their requests, pages and checks
// where the desktop has them for the user to grant, the login item and start-up options, the settings
// file commands, and the program's icons.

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
    // The two permissions' groups are built alike: a status line, an explanation, a hint while the
    // permission is missing, and the request, settings page and check buttons.
    struct PermissionTexts {
        std::string_view header, explanation, hint, request, openPage;
    };
    struct PermissionGroup {
        QWidget* group = nullptr;
        QLabel* symbol = nullptr;
        QLabel* status = nullptr;
        QWidget* hint = nullptr;
        QPushButton* request = nullptr;
        QPushButton* openPage = nullptr;
    };

    void sync() override;
    PermissionGroup addPermissionGroup(const PermissionTexts& texts, std::function<void()> request,
                                       std::function<void()> openPage);
    void showPermission(const PermissionGroup& group, bool shown, const StatusLine& line, bool missing,
                        bool pages);
    void requestAccessibility();
    void requestScreenRecording();
    // Before a settings page opens: the settings window stays open while the user is away there.
    bool keepOpenForSettingsPage();

    const Platform* platform_;
    PermissionGroup accessibility_;
    PermissionGroup screenRecording_;
    QCheckBox* login_;
    QWidget* approvalHint_;
    QWidget* defaultWorkspaceHint_;
    QWidget* shortcutHint_;
    QCheckBox* dockToggle_;
};

} // namespace quillmar
