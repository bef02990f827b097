#include "app/AppCoordinator.hpp"

#include "models/FixedCommands.hpp"
#include "models/TextArgument.hpp"

namespace quillmar {

namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace

void AppCoordinator::runShortcut(const std::string& action) {
    std::visit(Overloaded{
                   [](std::monostate) {},
                   [this](Snap position) { snap(position); },
                   [this](const Workspace& workspace) { restore(workspace); },
                   [this](const CustomLayout& layout) { applyCustom(layout); },
                   [this](FixedCommand command) { runFixedCommand(command.id, *this); },
               },
               shortcutCommand(action, preferences()));
}

std::vector<ShortcutAction> AppCoordinator::shortcutActions() const {
    std::vector<ShortcutAction> actions = ShortcutAction::builtIn(ports_.localizer);
    for (const Workspace& workspace : preferences().workspaces)
        actions.push_back(ShortcutAction::restoring(workspace, ports_.localizer));
    for (const CustomLayout& layout : preferences().layouts)
        actions.push_back(ShortcutAction::applying(layout, ports_.localizer));
    return actions;
}

std::string AppCoordinator::actionTitle(const std::string& action) const {
    for (const ShortcutAction& listed : shortcutActions())
        if (listed.id == action)
            return listed.title;
    return action;
}

bool AppCoordinator::assignShortcut(const std::optional<Shortcut>& shortcut, const std::string& action) {
    if (!shortcut) {
        updatePreferences([&](Preferences& p) { p.shortcuts.erase(action); });
        return true;
    }
    // In identifier order, so that bindings holding one combination twice (a hand-edited or imported
    // file) always name the same action.
    for (const auto& [bound, existing] : preferences().shortcuts) {
        if (bound != action && existing == *shortcut) {
            message = withText(text("This shortcut is already assigned to %@."), actionTitle(bound));
            return false;
        }
    }
    updatePreferences([&](Preferences& p) { p.shortcuts[action] = *shortcut; });
    return true;
}

} // namespace quillmar
