#pragma once

// The commands a user can bind to a global shortcut, and the bindings they come with.

#include "models/CustomLayout.hpp"
#include "models/Localizer.hpp"
#include "models/Shortcut.hpp"
#include "models/Snap.hpp"
#include "models/UUID.hpp"
#include "models/Workspace.hpp"

#include <map>
#include <string>
#include <vector>

namespace quillmar {

struct ShortcutAction {
    std::string id;    // the action identifier, such as "snap.Left Half" or "settings"
    std::string title; // shown in the shortcut list

    // The 33 fixed actions: one per snap position in snap order, then the fixed commands.
    // Titles come from the localizer at the time of the call; identifiers never change.
    static std::vector<ShortcutAction> builtIn(const Localizer& localizer = Localizer{});

    // The identifiers of the commands that take an argument: "snap." and the position's raw value,
    // "workspace." or "layout." and the record's id in its upper-case form.
    static std::string snapID(Snap position);
    static std::string workspaceID(const UUID& workspace);
    static std::string layoutID(const UUID& layout);

    // The action that restores a saved workspace: "workspace." and its id, "Restore <name>" as one phrase.
    static ShortcutAction restoring(const Workspace& workspace, const Localizer& localizer);
    // The action that applies a custom layout: "layout." and its id, "Apply <name>" as one phrase.
    static ShortcutAction applying(const CustomLayout& layout, const Localizer& localizer);

    // The nine bindings a new settings record has, by action identifier.
    static const std::map<std::string, Shortcut>& defaults();

    // The default bindings a stored record without its list of offered defaults counts as having
    // been offered already. "switcher" was bound later, so it is not among them.
    static const std::vector<std::string>& originalDefaultIDs();

    friend bool operator==(const ShortcutAction& a, const ShortcutAction& b) { return a.id == b.id; }
};

} // namespace quillmar
