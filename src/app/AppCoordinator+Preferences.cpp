#include "app/AppCoordinator.hpp"
#include "app/AutomaticPass.hpp"

#include "app/CoordinatorShortcuts.hpp"

namespace quillmar {

void AppCoordinator::preferencesChanged(const Preferences& old) {
    const Preferences& now = preferences();
    store_.save(now);
    if (now.shortcuts != old.shortcuts)
        shortcuts_->bindingsChanged();
    if (now.showMenu != old.showMenu || now.showDock != old.showDock)
        applyPresentation();
    if (now.appearance != old.appearance)
        updateAppearance();
    const bool rulesChanged = now.rules != old.rules;
    if (rulesChanged)
        pass_->forgetRules();
    // Numbers compare exactly: a value that is not a number counts as a change.
    const bool tilingChanged = now.layout != old.layout || now.displayLayouts != old.displayLayouts ||
                               now.gap != old.gap || now.margin != old.margin || now.ratio != old.ratio;
    const bool eligibilityChanged = rulesChanged || now.excluded != old.excluded ||
                                    now.floating != old.floating ||
                                    now.floatingWindows != old.floatingWindows;
    if (tilingChanged || eligibilityChanged)
        requestRefresh(true);
    if (!now.dragEnabled && drag_)
        drag_->cancelPreview();
}

bool AppCoordinator::statusItemWanted() const {
    const Preferences& now = preferences();
    const bool settingsUnusable = !now.shortcuts.contains("settings") || shortcutErrors->contains("settings");
    // There is no Dock on this desktop, so a Dock icon never leads back to the settings: the stored
    // `showDock` is kept but does not count as a way back.
    constexpr bool dockLeadsBack = false;
    return now.showMenu || (!dockLeadsBack && settingsUnusable);
}

void AppCoordinator::applyPresentation() {
    if (menu_)
        menu_->setVisible(statusItemWanted());
    ports_.program.setActivationPolicy(preferences().showDock ? ActivationPolicy::regular
                                                              : ActivationPolicy::accessory);
}

void AppCoordinator::updateAppearance() {
    ports_.program.setAppearance(preferences().appearance);
}

} // namespace quillmar
