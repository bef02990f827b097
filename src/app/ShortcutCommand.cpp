#include "app/ShortcutCommand.hpp"

#include <array>
#include <utility>

namespace quillmar {

namespace {

constexpr std::string_view snapPrefix = "snap.";
constexpr std::string_view workspacePrefix = "workspace.";
constexpr std::string_view layoutPrefix = "layout.";

constexpr std::array<std::pair<std::string_view, FixedCommand>, 13> fixedWords{{
    {"switcher", FixedCommand::switcher},
    {"settings", FixedCommand::settings},
    {"undo", FixedCommand::undo},
    {"nextDisplay", FixedCommand::nextDisplay},
    {"prevDisplay", FixedCommand::prevDisplay},
    {"nextLayout", FixedCommand::nextLayout},
    {"prevLayout", FixedCommand::prevLayout},
    {"toggleTiling", FixedCommand::toggleTiling},
    {"stack", FixedCommand::stack},
    {"cascade", FixedCommand::cascade},
    {"unstack", FixedCommand::unstack},
    {"nextStack", FixedCommand::nextStack},
    {"prevStack", FixedCommand::prevStack},
}};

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
    for (const auto& [word, command] : fixedWords)
        if (action == word)
            return command;
    if (action == "restoreDefault" && preferences.defaultWorkspace)
        for (const Workspace& workspace : preferences.workspaces)
            if (workspace.id == *preferences.defaultWorkspace)
                return workspace;
    return std::monostate{};
}

} // namespace quillmar
