#pragma once

// The settings window: the sections in a sidebar bound to the coordinator's `settingsSection`, the
// current section's title and page, and the main menu. Built once and kept; closing only hides it.
// Its frame is saved in the user-defaults store under the autosave name whenever it moves, is resized
// or hides, and a saved frame replaces the centred one when the window is built.

#include "app/SettingsHost.hpp"
#include "models/Localizer.hpp"
#include "platform/UserDefaults.hpp"
#include "runtime/Subscription.hpp"
#include "views/MainMenu.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QStackedWidget;
class QTimer;
class QWidget;

namespace quillmar {

class SettingsWindow final : public SettingsHost {
public:
    SettingsWindow(UserDefaults& defaults, const Localizer& localizer, MainMenuCommands mainMenu);
    ~SettingsWindow() override;

    void build(AppCoordinator& coordinator, const SettingsWindowSpec& spec) override;
    void show() override;
    void close() override;
    bool isVisible() const override;
    bool hasAttachedSheet() const override;
    Subscription onWillClose(std::function<void()> handler) override;

    // The window once built, else null.
    QWidget* window() const { return window_.get(); }

    // Called by the window itself.
    void willClose();
    void frameChanged();
    void saveFrame();

private:
    class Frame;

    void showSection(int row);

    UserDefaults& defaults_;
    const Localizer& localizer_;
    MainMenuCommands mainMenu_;
    std::string frameKey_;
    std::unique_ptr<QWidget> window_;
    QListWidget* sidebar_ = nullptr;
    QLabel* header_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QTimer* frameSave_ = nullptr;
    Subscription sectionWatch_;
    std::shared_ptr<std::vector<std::pair<std::uint64_t, std::function<void()>>>> closeHandlers_;
    std::uint64_t nextHandler_ = 1;
};

} // namespace quillmar
