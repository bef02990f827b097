/*
 * Builds the catalogue of bindable actions and their default key bindings. Snap positions and the
 * fixed command table supply the built-in entries, while workspaces and layouts get an action made
 * on request from their id and name. The identifier functions are shared by the catalogue and the
 * bindings, so a prefix changed in one of them would cut stored bindings off from their actions.
 */
#include "models/ShortcutAction.hpp"

#include "models/FixedCommands.hpp"
#include "models/Snap.hpp"
#include "models/TextArgument.hpp"
#include "models/Titles.hpp"

#include <array>
#include <string_view>

namespace quillmar {

namespace {

constexpr std::uint32_t control = ShortcutModifier::control;
constexpr std::uint32_t option = ShortcutModifier::option;

struct SnapBinding {
    Snap snap;
    std::uint32_t key;
    std::string_view glyph;
};

// Virtual key codes of the arrows, return, C and delete.
constexpr std::array<SnapBinding, 7> snapBindings{{
    {Snap::left, 123, "←"},
    {Snap::right, 124, "→"},
    {Snap::top, 126, "↑"},
    {Snap::bottom, 125, "↓"},
    {Snap::maximize, 36, "↩"},
    {Snap::center, 8, "C"},
    {Snap::restore, 51, "⌫"},
}};

} // namespace

std::string ShortcutAction::snapID(Snap position) {
    return "snap." + std::string(rawValue(position));
}

std::string ShortcutAction::workspaceID(const UUID& workspace) {
    return "workspace." + workspace.uuidString();
}

std::string ShortcutAction::layoutID(const UUID& layout) {
    return "layout." + layout.uuidString();
}

std::vector<ShortcutAction> ShortcutAction::builtIn(const Localizer& localizer) {
    std::vector<ShortcutAction> actions;
    // One slot per snap position and one per fixed command, so the two loops below never
    // reallocate.
    actions.reserve(caseCount<Snap>() + fixedCommandNames.size());
    for (Snap snap : allCases<Snap>())
        actions.push_back({snapID(snap), quillmar::title(snap, localizer)});
    for (const FixedCommandName& fixed : fixedCommandNames)
        actions.push_back({std::string(fixed.id), localizer.text(fixed.title)});
    return actions;
}

const std::map<std::string, Shortcut>& ShortcutAction::defaults() {
    // Built on the first call and shared afterwards, so the returned reference stays valid between
    // calls.
    static const std::map<std::string, Shortcut> bindings = [] {
        std::map<std::string, Shortcut> map;
        for (const auto& binding : snapBindings)
            map.emplace(ShortcutAction::snapID(binding.snap),
                        Shortcut{binding.key, control | option, "⌃⌥" + std::string(binding.glyph)});
        // fixedCommandID runs at compile time, so a misspelled identifier stops the build instead
        // of leaving a binding without a command.
        map.emplace(fixedCommandID("settings"), Shortcut{35, control | option, "⌃⌥P"});
        map.emplace(fixedCommandID("switcher"), Shortcut{48, option, "⌥⇥"});
        return map;
    }();
    return bindings;
}

const std::vector<std::string>& ShortcutAction::originalDefaultIDs() {
    static const std::vector<std::string> ids = [] {
        // Walks the snap positions rather than the map, which gives snap order instead of sorted
        // keys. A row added to snapBindings also enters this list and so counts as already offered
        // to older records.
        std::vector<std::string> list;
        for (Snap snap : allCases<Snap>())
            if (defaults().contains(ShortcutAction::snapID(snap)))
                list.push_back(ShortcutAction::snapID(snap));
        list.emplace_back(fixedCommandID("settings"));
        return list;
    }();
    return ids;
}

ShortcutAction ShortcutAction::restoring(const Workspace& workspace, const Localizer& localizer) {
    // The phrase is looked up before the name goes in, so the key stays the same for every
    // workspace.
    return {workspaceID(workspace.id), withText(localizer.text("Restore %@"), workspace.name)};
}

ShortcutAction ShortcutAction::applying(const CustomLayout& layout, const Localizer& localizer) {
    return {layoutID(layout.id), withText(localizer.text("Apply %@"), layout.name)};
}

} // namespace quillmar
