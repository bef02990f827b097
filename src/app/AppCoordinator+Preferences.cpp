/*
 * Saves the changed preferences, then compares them with the old ones so that only the parts
 * concerned react. preferences() already returns the new values here, so the caller has to pass
 * the state from before the change.
 */
#include "app/AppCoordinator.hpp"
#include "app/AutomaticPass.hpp"

#include "app/CoordinatorShortcuts.hpp"
#include "app/ProgramPresentation.hpp"

namespace quillmar {

void AppCoordinator::preferencesChanged(const Preferences& old) {
    const Preferences& now = preferences();
    store_.save(now);
    if (now.shortcuts != old.shortcuts)
        shortcuts_->bindingsChanged();
    if (now.showMenu != old.showMenu || now.showDock != old.showDock)
        presentation_->applyPresentation();
    if (now.appearance != old.appearance)
        presentation_->updateAppearance();
    const bool rulesChanged = now.rules != old.rules;
    // Forgotten before the refresh is requested, so the next pass plans with the new rules and no
    // memory of the old.
    if (rulesChanged)
        pass_->forgetRules();
    // Numbers compare exactly: a value that is not a number counts as a change.
    const bool tilingChanged = now.layout != old.layout || now.displayLayouts != old.displayLayouts ||
                               now.gap != old.gap || now.margin != old.margin || now.ratio != old.ratio;
    const bool eligibilityChanged = rulesChanged || now.excluded != old.excluded ||
                                    now.floating != old.floating ||
                                    now.floatingWindows != old.floatingWindows;
    // One forced refresh covers both kinds of change, since the windows may be the same while
    // their frames must differ. A gap going from 8 to 12 asks for it; a change of appearance alone
    // does not.
    if (tilingChanged || eligibilityChanged)
        requestRefresh(true);
    if (!now.dragEnabled && drag_)
        drag_->cancelPreview();
}

} // namespace quillmar
