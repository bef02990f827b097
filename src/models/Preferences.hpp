#pragma once

// The whole configuration in one value. A new record holds the defaults, including the built-in
// layouts and the default shortcut bindings. The record limits no value: the settings interface
// limits what a user can set, and each consumer guards what it needs.

#include "models/Appearance.hpp"
#include "models/CustomLayout.hpp"
#include "models/DragModifier.hpp"
#include "models/PlacementRule.hpp"
#include "models/PreviewSize.hpp"
#include "models/SavedGroup.hpp"
#include "models/Shortcut.hpp"
#include "models/StackRevealMode.hpp"
#include "models/Tiling.hpp"
#include "models/UUID.hpp"
#include "models/WindowAssignment.hpp"
#include "models/Workspace.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

struct Preferences {
    bool showMenu = true;
    bool showDock = false;
    bool startTiling = false;
    bool restoreAtLaunch = false;
    bool dragEnabled = true;
    bool thirds = false;
    bool customDrag = false;
    DragModifier dragModifier = DragModifier::none;
    double threshold = 26.0;  // points from a display edge that select an edge target
    double sensitivity = 6.0; // points the pointer travels before a drag counts
    double opacity = 0.23;    // of the snap overlay's fill
    bool animate = true;
    double activationDelay = 0.12; // seconds a drag target must hold before the overlay shows it
    std::string overlayTint = "Accent";
    Appearance appearance = Appearance::system;
    Tiling layout = Tiling::grid;
    std::map<std::string, Tiling> displayLayouts; // by display id, overriding `layout`
    double gap = 8.0;
    double margin = 8.0;
    double ratio = 0.6;
    std::vector<std::string> excluded; // bundle identifiers
    std::vector<std::string> floating; // bundle identifiers
    std::vector<WindowAssignment> floatingWindows;
    std::vector<PlacementRule> rules;
    std::vector<CustomLayout> layouts = defaultLayouts();
    std::vector<Workspace> workspaces;
    std::optional<std::vector<SavedGroup>> namedGroups; // none until the first group is created
    std::optional<UUID> defaultWorkspace;
    std::map<std::string, Shortcut> shortcuts = defaultShortcuts(); // by action identifier
    bool stackPreviews = true;
    double previewDelay = 0.2; // seconds
    PreviewSize previewSize = PreviewSize::medium;
    StackRevealMode stackReveal = StackRevealMode::automatic;
    std::vector<std::string> offeredDefaults = defaultOfferedDefaults();

    // A new record already holds every default, so it lists every offer mark: the default
    // bindings' action identifiers, the built-in layouts' marks, and the mark that missing
    // built-ins were restored.
    static std::vector<std::string> defaultOfferedDefaults();
    static std::vector<CustomLayout> defaultLayouts();
    static std::map<std::string, Shortcut> defaultShortcuts();

    // Field by field; shortcuts ignore their labels, lists compare in order.
    friend bool operator==(const Preferences&, const Preferences&) = default;
};

} // namespace quillmar
