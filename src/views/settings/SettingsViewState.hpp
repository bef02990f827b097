#pragma once

// What the settings window remembers besides the coordinator's state: the action whose shortcut is
// being recorded and the names typed for a new workspace or group. It lives as long as the window, so
// closing and reopening the window, or switching sections, keeps it.

#include "models/ShortcutAction.hpp"
#include "runtime/Published.hpp"

#include <optional>
#include <string>

namespace quillmar {

struct SettingsViewState {
    // While it holds an action, the recording sheet for that action is shown.
    Published<std::optional<ShortcutAction>> recording;
    std::string workspaceName;
    bool workspaceSelectionOnly = false;
    std::string groupName;
};

} // namespace quillmar
