/*
 * Builds the identifier of each candidate in turn and returns the first whose text equals the
 * action's.
 */
#include "app/ShortcutCommand.hpp"

#include "models/FixedCommands.hpp"
#include "models/ShortcutAction.hpp"

namespace quillmar {

ShortcutCommand shortcutCommand(std::string_view action, const Preferences& preferences) {
    for (const Snap position : allCases<Snap>())
        if (action == ShortcutAction::snapID(position))
            return position;
    for (const Workspace& workspace : preferences.workspaces)
        if (action == ShortcutAction::workspaceID(workspace.id))
            return workspace;
    for (const CustomLayout& layout : preferences.layouts)
        if (action == ShortcutAction::layoutID(layout.id))
            return layout;
    // The result views the table's identifier rather than `action`, whose characters may not
    // outlive the call.
    for (const FixedCommandName& fixed : fixedCommandNames)
        if (action == fixed.id)
            return FixedCommand{fixed.id};
    return std::monostate{};
}

} // namespace quillmar
