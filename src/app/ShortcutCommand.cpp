#include "app/ShortcutCommand.hpp"

#include "models/FixedCommands.hpp"

namespace quillmar {

namespace {

constexpr std::string_view snapPrefix = "snap.";
constexpr std::string_view workspacePrefix = "workspace.";
constexpr std::string_view layoutPrefix = "layout.";

// Whether `action` is `prefix` followed by exactly `name`.
bool names(std::string_view action, std::string_view prefix, std::string_view name) {
    return action.size() == prefix.size() + name.size() && action.starts_with(prefix) &&
           action.ends_with(name);
}

} // namespace

ShortcutCommand shortcutCommand(std::string_view action, const Preferences& preferences) {
    for (const Snap position : allCases<Snap>())
        if (names(action, snapPrefix, rawValue(position)))
            return position;
    for (const Workspace& workspace : preferences.workspaces)
        if (names(action, workspacePrefix, workspace.id.uuidString()))
            return workspace;
    for (const CustomLayout& layout : preferences.layouts)
        if (names(action, layoutPrefix, layout.id.uuidString()))
            return layout;
    for (const FixedCommandName& fixed : fixedCommandNames)
        if (action == fixed.id)
            return FixedCommand{fixed.id};
    return std::monostate{};
}

} // namespace quillmar
