#pragma once

// The Workspaces section as plain values: when saving and restoring are allowed, each saved
// workspace's row and the shortcut action that restores a workspace.

#include "models/Localizer.hpp"
#include "models/Preferences.hpp"
#include "models/ShortcutAction.hpp"
#include "models/UUID.hpp"
#include "models/Workspace.hpp"

#include <string>
#include <vector>

namespace quillmar {

struct WorkspaceRow {
    UUID id;
    std::string name;
    bool isDefault = false;
    bool launchMissing = false;
    std::string counts; // "5 saved windows · 2 displays"

    friend bool operator==(const WorkspaceRow&, const WorkspaceRow&) = default;
};

bool canSaveWorkspace(const std::string& name, bool trusted, bool busy, bool selectionOnly,
                      bool selectionEmpty);
bool canRestoreWorkspace(bool trusted, bool busy);

std::vector<WorkspaceRow> workspaceRows(const Preferences& preferences, const Localizer& localizer);

} // namespace quillmar
