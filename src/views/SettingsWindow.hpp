#pragma once

// The settings window: the sections in a sidebar bound to the coordinator's `settingsSection`, the
// current section's title and page, the banner with the coordinator's `message` and `savingNotice`,
// and the main menu.
// Built once and kept with its view state; closing hides it and lets go of its pages, which are
// built again, each when its section is shown.
// Its frame is saved in the user-defaults store under the autosave name whenever it moves, is resized
// or hides, and a saved frame replaces the centred one when the window is built.

#include "app/SettingsHost.hpp"
#include "models/Localizer.hpp"
#include "models/SettingsSection.hpp"
#include "platform/UserDefaults.hpp"
#include "runtime/Subscription.hpp"
#include "views/MainMenu.hpp"
#include "views/settings/CoalescedSync.hpp"
#include "views/settings/SettingsContext.hpp"
#include "views/settings/SettingsViewState.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QToolButton;
class QStackedWidget;
class QTimer;
class QWidget;

namespace quillmar {

class ShortcutSheet;

class SettingsWindow final : public SettingsHost {
public:
    SettingsWindow(UserDefaults& defaults, const Localizer& localizer, MainMenuCommands mainMenu);
    ~SettingsWindow() override;

    void build(AppCoordinator& coordinator, const SettingsWindowSpec& description) override;
    void show() override;
    void close() override;
    bool isVisible() const override;
    bool hasAttachedSheet() const override;
    Subscription onWillClose(std::function<void()> handler) override;

    // The window once built, else null.
    QWidget* window() const { return window_.get(); }
    SettingsViewState& viewState() { return state_; }
    // The page of a section (in its frame), built now when it is not.
    QWidget* page(SettingsSection section);
    // The recording sheet while one is presented, else null.
    ShortcutSheet* sheet() const { return sheet_; }

    // Called by the window itself.
    void willClose();
    void frameChanged();
    void saveFrame();
    void dismissSheet();
    void releasePages();

private:
    class Frame;

    void showSection(int row);
    QWidget* makeBanner(AppCoordinator& coordinator);
    void syncBanner(const std::string& message, const std::string& notice);
    void showRecordingSheet(const std::optional<ShortcutAction>& action);
    void sheetFinished(ShortcutSheet* sheet);
    void dismissSheetLater();

    UserDefaults& defaults_;
    const Localizer& localizer_;
    MainMenuCommands mainMenu_;
    std::string frameKey_;
    // Before the window: its pages hold on to it.
    SettingsViewState state_;
    std::unique_ptr<QWidget> window_;
    QListWidget* sidebar_ = nullptr;
    QLabel* header_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::optional<SettingsContext> context_;
    // Per section, its framed page while built.
    std::vector<QWidget*> built_;
    int releasing_ = 0;
    QWidget* bannerDivider_ = nullptr;
    QWidget* banner_ = nullptr;
    QLabel* bannerText_ = nullptr;
    QWidget* notice_ = nullptr;
    QLabel* noticeText_ = nullptr;
    QTimer* frameSave_ = nullptr;
    Subscription sectionWatch_;
    std::unique_ptr<CoalescedSync> bannerSync_;
    Subscription recordingWatch_;
    AppCoordinator* coordinator_ = nullptr;
    ShortcutSheet* sheet_ = nullptr;
    Subscription resignWatch_;
    std::shared_ptr<std::vector<std::pair<std::uint64_t, std::function<void()>>>> closeHandlers_;
    std::uint64_t nextHandler_ = 1;
};

} // namespace quillmar
