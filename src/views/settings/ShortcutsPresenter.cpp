/*
 * Joins the actions with the bindings and errors by action id, so the result has the length and
 * order of `actions`, and an entry whose id matches no action is ignored.
 */
#include "views/settings/ShortcutsPresenter.hpp"

#include "models/ShortcutText.hpp"
#include "models/TextArgument.hpp"

namespace quillmar {

std::vector<ShortcutRow> shortcutRows(const std::vector<ShortcutAction>& actions,
                                      const std::map<std::string, Shortcut>& bindings,
                                      const std::map<std::string, std::string>& errors,
                                      const Localizer& localizer) {
    std::vector<ShortcutRow> rows;
    rows.reserve(actions.size());
    const std::string record = localizer.text("Record…");
    const std::string edit = localizer.text("Edit %@ shortcut");
    for (const ShortcutAction& action : actions) {
        // Starts as an unbound row without a problem; the two lookups are independent, so a
        // binding that failed to register shows its combination and its error together.
        ShortcutRow row{action, record, withText(edit, action.title), std::nullopt};
        if (const auto bound = bindings.find(action.id); bound != bindings.end())
            row.button = shortcutText(bound->second.label);
        if (const auto failed = errors.find(action.id); failed != errors.end())
            row.error = failed->second;
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace quillmar
