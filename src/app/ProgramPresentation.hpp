#pragma once

// How the program shows itself: the tray item and its menu, the Dock policy and the appearance as
// the settings ask, and the settings window, built on the first request and kept. The window closes
// when the program resigns active, unless a sheet, missing trust or the user keeps it open.

#include "app/ProgramHost.hpp"
#include "app/SettingsHost.hpp"
#include "app/StatusMenu.hpp"
#include "models/Preferences.hpp"
#include "models/SettingsSection.hpp"
#include "platform/Log.hpp"
#include "runtime/Published.hpp"
#include "runtime/Subscription.hpp"
#include "runtime/WeakGuard.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

// What the presentation reads and changes of the coordinator.
struct PresentationView {
    std::function<const Preferences&()> preferences;
    // By action identifier: why its hot key could not be registered.
    const Published<std::map<std::string, std::string>>& shortcutErrors;
    const Published<bool>& trusted;
    Published<SettingsSection>& settingsSection;
    // The coordinator's flag the views set: the window stays open when the program resigns active.
    bool& keepSettingsOpen;
    // Builds the settings window over the coordinator; called once, on the first request.
    std::function<void()> buildSettings;
    // The settings window is about to close.
    std::function<void()> settingsClosing;
};

class ProgramPresentation {
public:
    ProgramPresentation(ProgramHost& program, SettingsHost& settings, Log& log, PresentationView view);

    // Takes the tray menu and presents the program as the settings ask.
    void start(std::unique_ptr<StatusMenu> menu);
    // Presents again once the shortcuts are registered; when the item is wanted (asked for, or standing
    // in for a settings shortcut) and the desktop has no tray for it, the settings window opens instead.
    void offerWayToSettings();
    // Removes the tray item.
    void stop();

    // Shows or hides the tray item and sets the Dock policy.
    void applyPresentation();
    void updateAppearance();
    // Builds the window on the first call, activates the program and shows it, on `section` if given.
    void showSettings(std::optional<SettingsSection> section);

private:
    // The "settings" shortcut is bound and registered.
    bool settingsShortcutUsable() const;
    // The tray item is asked for, or is the only way left to the settings.
    bool statusItemWanted() const;
    void appResignedActive();
    void appBecameActive();

    ProgramHost& program_;
    SettingsHost& settings_;
    Log& log_;
    PresentationView view_;
    std::unique_ptr<StatusMenu> menu_;
    // The settings window's own observers stay for the part's life.
    std::vector<Subscription> settingsObservers_;
    bool settingsBuilt_ = false;

    LifetimeGuard guard_; // last: expires first
};

} // namespace quillmar
