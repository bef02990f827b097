#pragma once

// What an action identifier names: a snap position, a saved workspace to restore, a custom layout
// to apply, one of the fixed commands, or nothing. Identifiers are compared exactly: case, prefix and
// the upper-case UUID form all count.

#include "models/CustomLayout.hpp"
#include "models/Preferences.hpp"
#include "models/Snap.hpp"
#include "models/Workspace.hpp"

#include <string_view>
#include <variant>

namespace quillmar {

// A row of the fixed command table, by its identifier (which points into the table).
struct FixedCommand {
    std::string_view id;
    friend bool operator==(const FixedCommand&, const FixedCommand&) = default;
};

// monostate: the identifier names nothing.
using ShortcutCommand = std::variant<std::monostate, Snap, Workspace, CustomLayout, FixedCommand>;

// Snap positions first, then the workspaces and the layouts in stored order, then the fixed commands.
ShortcutCommand shortcutCommand(std::string_view action, const Preferences& preferences);

} // namespace quillmar
