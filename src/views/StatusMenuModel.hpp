#pragma once

// The status menu's contents as plain values: what one opening reads of the coordinator, the
// conditions derived from it, and the tree of entries (titles, enabled states, check marks and the
// command each item runs). The Qt view turns the tree into menus; tests read it directly.

#include "models/CustomLayout.hpp"
#include "models/DisplayInfo.hpp"
#include "models/Localizer.hpp"
#include "models/SettingsSection.hpp"
#include "models/Shortcut.hpp"
#include "models/Snap.hpp"
#include "models/Tiling.hpp"
#include "models/UUID.hpp"
#include "models/WindowGroup.hpp"
#include "models/Workspace.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillmar {

class CoordinatorViewPort;
class SystemWorkspace;

// The commands of the menu's items. Records are the ones read when the menu opened.
namespace menu {

struct ShowSettings {
    std::optional<SettingsSection> section;
    friend bool operator==(const ShowSettings&, const ShowSettings&) = default;
};
// A fixed command, run through the coordinator's dispatcher as its shortcut is.
struct RunFixed {
    std::string_view action; // the fixed command table's identifier
    // Once the menu has closed (the switcher), not while it tracks the pointer.
    bool afterClosing = false;
    friend bool operator==(const RunFixed&, const RunFixed&) = default;
};
struct SnapWindow {
    Snap position;
    friend bool operator==(const SnapWindow&, const SnapWindow&) = default;
};
struct SetDisplayLayout {
    Tiling layout;
    DisplayInfo display;
    friend bool operator==(const SetDisplayLayout&, const SetDisplayLayout&) = default;
};
struct SetDefaultLayout {
    Tiling layout;
    friend bool operator==(const SetDefaultLayout&, const SetDefaultLayout&) = default;
};
struct ApplyCustom {
    CustomLayout layout;
    friend bool operator==(const ApplyCustom&, const ApplyCustom&) = default;
};
struct ActivateGroup {
    WindowGroup group;
    // Groups have no equality of their own: they are matched by id.
    friend bool operator==(const ActivateGroup& a, const ActivateGroup& b) {
        return a.group.id == b.group.id;
    }
};
struct RestoreWorkspace {
    Workspace workspace;
    friend bool operator==(const RestoreWorkspace&, const RestoreWorkspace&) = default;
};
struct Quit {
    friend bool operator==(const Quit&, const Quit&) = default;
};

} // namespace menu

using MenuCommand = std::variant<std::monostate, menu::ShowSettings, menu::RunFixed, menu::SnapWindow,
                                 menu::SetDisplayLayout, menu::SetDefaultLayout, menu::ApplyCustom,
                                 menu::ActivateGroup, menu::RestoreWorkspace, menu::Quit>;

// What one opening of the menu reads of the coordinator.
struct StatusMenuState {
    bool trusted = false;
    bool busy = false;
    bool automatic = false;
    // Another application can be snapped: the frontmost one is a regular application the coordinator
    // identifies, or one was remembered. Read only when commands can run.
    bool snapTarget = false;
    // Windows for cascading and stacking. Read only when commands can run.
    bool actionWindows = false;
    std::size_t displayCount = 0;
    // The display the tiling rows act on; none without displays.
    std::optional<DisplayInfo> activeDisplay;
    // The layout in force on that display, or the default layout without one.
    Tiling layoutInForce = Tiling::grid;
    std::vector<CustomLayout> layouts;
    std::vector<WindowGroup> groups;
    std::optional<UUID> activeGroup;
    std::vector<Workspace> workspaces;
    std::map<std::string, Shortcut> shortcuts;
    std::map<std::string, std::string> shortcutErrors;
};

struct StatusMenuConditions {
    bool commandsReady = false;
    bool canSnap = false;
    bool hasWindows = false;
    bool groupReady = false;
    bool canRestoreGroup = false;
};

struct MenuEntry {
    enum class Kind { item, submenu, separator };

    Kind kind = Kind::item;
    std::string title{};
    // The bound shortcut's label as this desktop writes it, shown beside the title; empty when nothing
    // is bound or the binding could not be registered.
    std::string shortcut{};
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    MenuCommand command{};
    std::vector<MenuEntry> children{}; // a submenu's entries
};

StatusMenuConditions statusMenuConditions(const StatusMenuState& state);

// Reads the coordinator for one opening. Asks it to check the permission first; consults the
// frontmost application and the action windows only when commands can run.
StatusMenuState readStatusMenuState(CoordinatorViewPort& coordinator, SystemWorkspace& workspace);

// The menu, top to bottom.
std::vector<MenuEntry> buildStatusMenu(const StatusMenuState& state, const Localizer& localizer);

// Runs an item's command on the coordinator. Waiting for the menu to close and quitting belong to the
// view and are not handled here.
void perform(const MenuCommand& command, CoordinatorViewPort& coordinator);

// What the "Automatic Tiling" item runs ("toggleTiling"), for the settings' switch of the same name.
void toggleAutomatic(CoordinatorViewPort& coordinator);

} // namespace quillmar
