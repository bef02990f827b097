#pragma once

// The fixed commands, one row each: the action identifier (a key of the stored shortcut bindings, so
// it never changes), the title the shortcut catalogue shows (a localization key), and what running it
// does. A new fixed command is one row here.
//
// The last column is written against the coordinator's commands but compiled only where the
// coordinator's dispatcher runs a row (`runFixedCommand`); this layer reads the first two columns and
// knows nothing of the coordinator.

#include "models/Preferences.hpp"
#include "models/Workspace.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <tuple>

namespace quillmar {

template <class Run>
struct FixedCommandRow {
    std::string_view id;
    std::string_view title;
    Run run;
};
// Spelled out for compilers without deduction for aggregates.
template <class Run>
FixedCommandRow(std::string_view, std::string_view, Run) -> FixedCommandRow<Run>;

// The workspace "restoreDefault" restores: the first in stored order with the default's id.
inline std::optional<Workspace> defaultWorkspace(const Preferences& preferences) {
    if (preferences.defaultWorkspace)
        for (const Workspace& workspace : preferences.workspaces)
            if (workspace.id == *preferences.defaultWorkspace)
                return workspace;
    return std::nullopt;
}

// In catalogue order.
inline constexpr std::tuple fixedCommands{
    FixedCommandRow{"switcher", "Window Switcher",
                    [](auto& c) {
                        // Only with trust, and not while a shortcut is being recorded.
                        if (c.trusted.get() && !c.recordingShortcut)
                            c.switcher().show();
                    }},
    FixedCommandRow{"settings", "Open Quillmar Settings", [](auto& c) { c.showSettings(std::nullopt); }},
    FixedCommandRow{"undo", "Undo Window Placement", [](auto& c) { c.undo(false); }},
    FixedCommandRow{"nextDisplay", "Next Display", [](auto& c) { c.moveDisplay(1); }},
    FixedCommandRow{"prevDisplay", "Previous Display", [](auto& c) { c.moveDisplay(-1); }},
    FixedCommandRow{"nextLayout", "Next Tiling Layout", [](auto& c) { c.cycleLayout(1); }},
    FixedCommandRow{"prevLayout", "Previous Tiling Layout", [](auto& c) { c.cycleLayout(-1); }},
    FixedCommandRow{"toggleTiling", "Toggle Automatic Tiling", [](auto& c) { c.toggleTiling(); }},
    FixedCommandRow{"cascade", "Cascade Windows", [](auto& c) { c.arrange(true, std::nullopt); }},
    FixedCommandRow{"stack", "Stack Windows", [](auto& c) { c.arrange(false, std::nullopt); }},
    FixedCommandRow{"unstack", "Restore Group Frames", [](auto& c) { c.unstack(nullptr); }},
    FixedCommandRow{"nextStack", "Next Stack Member", [](auto& c) { c.cycleGroup(1); }},
    FixedCommandRow{"prevStack", "Previous Stack Member", [](auto& c) { c.cycleGroup(-1); }},
    FixedCommandRow{"restoreDefault", "Restore Default Workspace",
                    [](auto& c) {
                        if (const std::optional<Workspace> workspace = defaultWorkspace(c.preferences()))
                            c.restore(*workspace);
                    }},
};

struct FixedCommandName {
    std::string_view id;
    std::string_view title;
};

// The first two columns, in table order.
inline constexpr auto fixedCommandNames = std::apply(
    [](const auto&... row) {
        return std::array{FixedCommandName{row.id, row.title}...};
    },
    fixedCommands);

// The table's own spelling of `id`; a name the table lacks does not compile where a constant is needed.
consteval std::string_view fixedCommandID(std::string_view id) {
    for (const FixedCommandName& name : fixedCommandNames)
        if (name.id == id)
            return name.id;
    throw "not a fixed command";
}

// Runs the row named `id` on `coordinator`; answers whether the table has one.
template <class Coordinator>
bool runFixedCommand(std::string_view id, Coordinator& coordinator) {
    return std::apply(
        [&](const auto&... row) { return ((row.id == id && (row.run(coordinator), true)) || ...); },
        fixedCommands);
}

} // namespace quillmar
