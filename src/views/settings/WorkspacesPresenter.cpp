/*
 * Decides from plain values when saving and restoring are allowed, and flattens the stored
 * workspaces into display rows.
 */
#include "views/settings/WorkspacesPresenter.hpp"

#include "models/TextArgument.hpp"
#include "views/settings/TextOrder.hpp"

#include <cstdint>

namespace quillmar {

// The selection matters only when saving is limited to it: an empty selection blocks saving with
// selectionOnly on, but not with it off.
bool canSaveWorkspace(const std::string& name, bool trusted, bool busy, bool selectionOnly,
                      bool selectionEmpty) {
    return !trimmedText(name).empty() && trusted && !busy && !(selectionOnly && selectionEmpty);
}

bool canRestoreWorkspace(bool trusted, bool busy) {
    return trusted && !busy;
}

// Keeps the stored order; if defaultWorkspace matches no id, no row is marked.
std::vector<WorkspaceRow> workspaceRows(const Preferences& preferences, const Localizer& localizer) {
    std::vector<WorkspaceRow> rows;
    for (const Workspace& workspace : preferences.workspaces)
        rows.push_back({workspace.id, workspace.name, preferences.defaultWorkspace == workspace.id,
                        workspace.launchMissing,
                        localizer.counted("%lld saved windows · %lld displays",
                                          {static_cast<std::int64_t>(workspace.assignments.size()),
                                           static_cast<std::int64_t>(workspace.displays.size())})});
    return rows;
}

} // namespace quillmar
