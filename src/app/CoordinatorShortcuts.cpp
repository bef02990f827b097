#include "app/CoordinatorShortcuts.hpp"

#include "models/TextArgument.hpp"

namespace quillmar {

CoordinatorShortcuts::CoordinatorShortcuts(HotKeys& hotKeys, const Localizer& localizer, ShortcutsView view)
    : localizer_(localizer), view_(std::move(view)), manager_(hotKeys, localizer) {}

void CoordinatorShortcuts::start(std::function<void(const std::string& action)> run) {
    // Started again, it hands the presses to the new `run`.
    actions_.cancel();
    actions_ =
        manager_.onAction.own([alive = guard_.weak(), run = std::move(run)](const std::string& action) {
            if (alive)
                run(action);
        });
    bindingsChanged();
}

void CoordinatorShortcuts::stop() {
    manager_.invalidate();
}

void CoordinatorShortcuts::bindingsChanged() {
    if (!view_.recording)
        configure();
}

void CoordinatorShortcuts::configure() {
    view_.errors = manager_.configure(view_.preferences().shortcuts);
    view_.registered();
}

std::vector<ShortcutAction> CoordinatorShortcuts::actions() const {
    std::vector<ShortcutAction> actions = ShortcutAction::builtIn(localizer_);
    for (const Workspace& workspace : view_.preferences().workspaces)
        actions.push_back(ShortcutAction::restoring(workspace, localizer_));
    for (const CustomLayout& layout : view_.preferences().layouts)
        actions.push_back(ShortcutAction::applying(layout, localizer_));
    return actions;
}

std::string CoordinatorShortcuts::actionTitle(const std::string& action) const {
    for (const ShortcutAction& listed : actions())
        if (listed.id == action)
            return listed.title;
    return action;
}

bool CoordinatorShortcuts::assign(const std::optional<Shortcut>& shortcut, const std::string& action) {
    if (!shortcut) {
        view_.update([&](Preferences& p) { p.shortcuts.erase(action); });
        return true;
    }
    // In identifier order, so that bindings holding one combination twice (a hand-edited or imported
    // file) always name the same action.
    for (const auto& [bound, existing] : view_.preferences().shortcuts) {
        if (bound != action && existing == *shortcut) {
            view_.message = withText(text("This shortcut is already assigned to %@."), actionTitle(bound));
            return false;
        }
    }
    view_.update([&](Preferences& p) { p.shortcuts[action] = *shortcut; });
    return true;
}

void CoordinatorShortcuts::setRecording(bool recording) {
    if (recording == view_.recording)
        return;
    view_.recording = recording;
    if (recording)
        manager_.clear();
    else
        configure();
}

} // namespace quillmar
