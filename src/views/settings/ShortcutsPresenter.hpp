#pragma once

// The rows of the Shortcuts section, one per bindable action in the coordinator's order.

#include "models/Localizer.hpp"
#include "models/Shortcut.hpp"
#include "models/ShortcutAction.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

struct ShortcutRow {
    ShortcutAction action;
    std::string button;               // the binding as this desktop writes it, else "Record…" localized
    std::string accessibleName;       // "Edit %@ shortcut" with the title
    std::optional<std::string> error; // why the binding could not be registered

    friend bool operator==(const ShortcutRow&, const ShortcutRow&) = default;
};

std::vector<ShortcutRow> shortcutRows(const std::vector<ShortcutAction>& actions,
                                      const std::map<std::string, Shortcut>& bindings,
                                      const std::map<std::string, std::string>& errors,
                                      const Localizer& localizer);

} // namespace quillmar
