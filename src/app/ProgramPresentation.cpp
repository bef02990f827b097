#include "app/ProgramPresentation.hpp"

#include <string_view>

namespace quillmar {

namespace {

constexpr std::string_view presentationCategory = "Presentation";

} // namespace

ProgramPresentation::ProgramPresentation(ProgramHost& program, SettingsHost& settings, Log& log,
                                         PresentationView view)
    : program_(program), settings_(settings), log_(log), view_(std::move(view)) {}

void ProgramPresentation::start(std::unique_ptr<StatusMenu> menu) {
    menu_ = std::move(menu);
    // The tray icon first, so that it is up while the rest starts; presented again once the shortcuts
    // tell whether it must stand in for the settings shortcut.
    updateAppearance();
    applyPresentation();
}

void ProgramPresentation::offerWayToSettings() {
    applyPresentation();
    if (!statusItemWanted() || menu_->hasItem())
        return;
    // Without a tray the icon cannot show that the program runs, nor be the way to the settings: they
    // open once instead, and the log says which of the two called for the icon.
    log_.write(presentationCategory, LogLevel::info,
               settingsShortcutUsable()
                   ? "no system tray for the tray icon the settings ask for; opening the settings window "
                     "(switch off \"Show tray icon\" in General to start without it)"
                   : "no system tray, and the Open Quillmar Settings shortcut is unbound or could not be "
                     "registered; opening the settings window instead of the tray icon");
    showSettings(std::nullopt);
}

void ProgramPresentation::stop() {
    if (menu_ && menu_->hasItem())
        menu_->setVisible(false);
}

bool ProgramPresentation::settingsShortcutUsable() const {
    return view_.preferences().shortcuts.contains("settings") && !view_.shortcutErrors->contains("settings");
}

bool ProgramPresentation::statusItemWanted() const {
    // There is no Dock on this desktop, so a Dock icon never leads back to the settings: the stored
    // `showDock` is kept but does not count as a way back.
    constexpr bool dockLeadsBack = false;
    return view_.preferences().showMenu || (!dockLeadsBack && !settingsShortcutUsable());
}

void ProgramPresentation::applyPresentation() {
    if (menu_)
        menu_->setVisible(statusItemWanted());
    program_.setActivationPolicy(view_.preferences().showDock ? ActivationPolicy::regular
                                                              : ActivationPolicy::accessory);
}

void ProgramPresentation::updateAppearance() {
    program_.setAppearance(view_.preferences().appearance);
}

void ProgramPresentation::showSettings(std::optional<SettingsSection> section) {
    if (section)
        view_.settingsSection = *section;
    if (!settingsBuilt_) {
        view_.buildSettings();
        const WeakGuard alive = guard_.weak();
        settingsObservers_.push_back(settings_.onWillClose([alive, this] {
            if (alive)
                view_.settingsClosing();
        }));
        settingsObservers_.push_back(program_.observe(ProgramEvent::resignedActive, [alive, this] {
            if (alive)
                appResignedActive();
        }));
        settingsObservers_.push_back(program_.observe(ProgramEvent::becameActive, [alive, this] {
            if (alive)
                appBecameActive();
        }));
        settingsBuilt_ = true;
    }
    program_.activate();
    settings_.show();
}

void ProgramPresentation::appResignedActive() {
    if (settingsBuilt_ && settings_.isVisible() && !settings_.hasAttachedSheet() && view_.trusted.get() &&
        !view_.keepSettingsOpen)
        settings_.close();
}

void ProgramPresentation::appBecameActive() {
    view_.keepSettingsOpen = false;
}

} // namespace quillmar
