/*
 * Turns one reading of the coordinator into a tree of menu entries, and runs the command an entry
 * carries. The state is read first, the enabling conditions are derived from it, and a builder
 * then adds translated titles and shortcut labels. The tree is a snapshot: each entry holds its
 * own command, with a copy of the layout, group or workspace it acts on, and does not follow later
 * changes. perform() later picks the coordinator call from the command's type alone, without
 * checking the conditions again.
 */
#include "views/StatusMenuModel.hpp"

#include "app/CoordinatorViewPort.hpp"
#include "models/FixedCommands.hpp"
#include "models/RawEnum.hpp"
#include "models/ShortcutAction.hpp"
#include "models/ShortcutText.hpp"
#include "models/Titles.hpp"
#include "platform/SystemWorkspace.hpp"

#include <algorithm>

namespace quillmar {

namespace {

MenuEntry separator() {
    return MenuEntry{.kind = MenuEntry::Kind::separator};
}

// A fixed command by an identifier the table has; any other does not compile.
consteval menu::RunFixed run(std::string_view action, bool afterClosing = false) {
    return menu::RunFixed{fixedCommandID(action), afterClosing};
}

// Makes entries for one state. It keeps references only, so the state and the localizer must
// outlive it, while the entries it returns own their texts.
class MenuBuilder {
public:
    MenuBuilder(const StatusMenuState& state, const Localizer& localizer)
        : state_(state), localizer_(localizer) {}

    std::string text(std::string_view key) const { return localizer_.text(key); }

    // A command item; with an action identifier, its bound shortcut's label follows the title unless
    // the binding failed to register.
    MenuEntry item(std::string title, bool enabled, MenuCommand command, std::string_view action = {}) const {
        MenuEntry entry{.kind = MenuEntry::Kind::item, .enabled = enabled, .command = std::move(command)};
        // An empty action, a failed binding and a missing binding all leave the label empty. The
        // maps are keyed by std::string, hence the copies made for the lookups.
        if (!action.empty() && !state_.shortcutErrors.contains(std::string(action))) {
            const auto bound = state_.shortcuts.find(std::string(action));
            if (bound != state_.shortcuts.end())
                entry.shortcut = shortcutText(bound->second.label);
        }
        entry.title = std::move(title);
        return entry;
    }

    MenuEntry checkItem(std::string title, bool enabled, bool checked, MenuCommand command) const {
        // No action identifier is passed on, so a check item carries no shortcut label.
        MenuEntry entry = item(std::move(title), enabled, std::move(command));
        entry.checkable = true;
        entry.checked = checked;
        return entry;
    }

    // An item running a fixed command, with that command's binding after the title.
    MenuEntry fixedItem(std::string title, bool enabled, menu::RunFixed command) const {
        // The same identifier names the command to run and the binding to look up, so the label
        // belongs to the command the item runs.
        return item(std::move(title), enabled, command, command.action);
    }

    // The enabled flag covers the submenu's own row only; the children keep theirs and are not
    // adjusted to it.
    static MenuEntry submenu(std::string title, bool enabled, std::vector<MenuEntry> children) {
        MenuEntry entry{
            .kind = MenuEntry::Kind::submenu, .enabled = enabled, .children = std::move(children)};
        entry.title = std::move(title);
        return entry;
    }

private:
    const StatusMenuState& state_;
    const Localizer& localizer_;
};

// The rows are all enabled here; it is the enclosing submenu that is disabled when nothing can be
// snapped.
std::vector<MenuEntry> snapEntries(const MenuBuilder& b, const Localizer& localizer) {
    std::vector<MenuEntry> entries;
    for (const Snap position : allCases<Snap>())
        entries.push_back(b.item(title(position, localizer), true, menu::SnapWindow{position},
                                 ShortcutAction::snapID(position)));
    entries.push_back(b.fixedItem(b.text("Undo Window Placement"), true, run("undo")));
    return entries;
}

std::vector<MenuEntry> tilingEntries(const MenuBuilder& b, const StatusMenuState& state,
                                     const Localizer& localizer) {
    std::vector<MenuEntry> entries;
    for (const Tiling layout : allCases<Tiling>()) {
        // The target is settled while building: with an active display a row changes that
        // display's layout, without one it changes the default. The state chooses layoutInForce by
        // the same test, so the check mark sits on the layout the rows would replace.
        MenuCommand command = state.activeDisplay
                                  ? MenuCommand(menu::SetDisplayLayout{layout, *state.activeDisplay})
                                  : MenuCommand(menu::SetDefaultLayout{layout});
        entries.push_back(
            b.checkItem(title(layout, localizer), true, layout == state.layoutInForce, std::move(command)));
    }
    return entries;
}

// Applying a layout needs commands to be ready, but the row that opens the editor stays enabled,
// so layouts can be edited while the others are greyed out.
std::vector<MenuEntry> customLayoutEntries(const MenuBuilder& b, const StatusMenuState& state,
                                           const StatusMenuConditions& can) {
    std::vector<MenuEntry> entries;
    for (const CustomLayout& layout : state.layouts)
        entries.push_back(b.item(layout.name, can.commandsReady, menu::ApplyCustom{layout},
                                 ShortcutAction::layoutID(layout.id)));
    entries.push_back(b.item(b.text("Edit Layouts…"), true, menu::ShowSettings{SettingsSection::editor}));
    return entries;
}

std::vector<MenuEntry> groupEntries(const MenuBuilder& b, const StatusMenuState& state,
                                    const StatusMenuConditions& can) {
    std::vector<MenuEntry> entries{
        b.fixedItem(b.text("Next Member"), can.groupReady, run("nextStack")),
        b.fixedItem(b.text("Previous Member"), can.groupReady, run("prevStack")),
        b.item(b.text("Restore Group Frames"), can.canRestoreGroup, run("unstack")),
    };
    // The line is added only when group rows follow; without groups the managing row comes
    // straight after the three commands.
    if (!state.groups.empty())
        entries.push_back(separator());
    // The active group is optional, and an empty optional equals no identifier, so without an
    // active group no row is checked.
    for (const WindowGroup& group : state.groups)
        entries.push_back(b.checkItem(group.name, can.commandsReady, group.id == state.activeGroup,
                                      menu::ActivateGroup{group}));
    entries.push_back(
        b.item(b.text("Manage Window Groups…"), true, menu::ShowSettings{SettingsSection::windows}));
    return entries;
}

// As with the custom layouts, the restoring rows wait for commands to be ready and the managing
// row does not.
std::vector<MenuEntry> workspaceEntries(const MenuBuilder& b, const StatusMenuState& state,
                                        const StatusMenuConditions& can) {
    std::vector<MenuEntry> entries;
    for (const Workspace& workspace : state.workspaces)
        entries.push_back(b.item(workspace.name, can.commandsReady, menu::RestoreWorkspace{workspace},
                                 ShortcutAction::workspaceID(workspace.id)));
    entries.push_back(
        b.item(b.text("Manage Workspaces…"), true, menu::ShowSettings{SettingsSection::workspaces}));
    return entries;
}

// Finds the frontmost process in the list of running applications by its process identifier. The
// first match decides; no frontmost application, or one that is not in the list, counts as no
// target.
bool frontmostIsSnapTarget(CoordinatorViewPort& coordinator, SystemWorkspace& workspace) {
    const std::optional<std::int32_t> front = workspace.frontmostApplication();
    if (!front)
        return false;
    for (const RunningApplication& application : workspace.runningApplications())
        if (application.pid == *front)
            return application.activationPolicy == ActivationPolicy::regular &&
                   coordinator.identify(application).has_value();
    return false;
}

} // namespace

StatusMenuConditions statusMenuConditions(const StatusMenuState& state) {
    StatusMenuConditions can;
    can.commandsReady = state.trusted && !state.busy;
    // Leaves every condition false. A trusted but busy coordinator thus offers no group commands,
    // even with an active group set.
    if (!can.commandsReady)
        return can;
    can.canSnap = state.snapTarget;
    can.hasWindows = state.actionWindows;
    can.groupReady = state.activeGroup.has_value();
    if (can.groupReady) {
        // The active identifier may have no group in the list. Then groupReady stays true but
        // there is nothing to restore; the same holds for a group without original frames.
        const auto active =
            std::find_if(state.groups.begin(), state.groups.end(),
                         [&](const WindowGroup& group) { return group.id == *state.activeGroup; });
        can.canRestoreGroup = active != state.groups.end() && !active->originalFrames.empty();
    }
    return can;
}

StatusMenuState readStatusMenuState(CoordinatorViewPort& coordinator, SystemWorkspace& workspace) {
    // Comes before trusted is read, so that the menu reflects the outcome of this check.
    coordinator.checkPermission();
    StatusMenuState state;
    state.trusted = coordinator.trusted.get();
    state.busy = coordinator.busy.get();
    state.automatic = coordinator.automatic.get();
    // The same test as commandsReady. When it fails both fields keep their false defaults, which
    // the conditions do not look at in that case.
    if (state.trusted && !state.busy) {
        state.snapTarget =
            frontmostIsSnapTarget(coordinator, workspace) || coordinator.externalApp.has_value();
        state.actionWindows = !coordinator.actionWindows().empty();
    }
    state.displayCount = coordinator.displays->size();
    state.activeDisplay = coordinator.activeDisplay();
    const Preferences& preferences = coordinator.preferences();
    state.layoutInForce = state.activeDisplay ? coordinator.layout(*state.activeDisplay) : preferences.layout;
    state.layouts = preferences.layouts;
    state.groups = coordinator.groups.get();
    state.activeGroup = coordinator.activeGroup.get();
    state.workspaces = preferences.workspaces;
    state.shortcuts = preferences.shortcuts;
    state.shortcutErrors = coordinator.shortcutErrors.get();
    return state;
}

std::vector<MenuEntry> buildStatusMenu(const StatusMenuState& state, const Localizer& localizer) {
    const StatusMenuConditions can = statusMenuConditions(state);
    const MenuBuilder b(state, localizer);
    std::vector<MenuEntry> entries;
    // Without the permission the menu leads with a way to the general settings, and most window
    // commands below it are disabled.
    if (!state.trusted) {
        entries.push_back(
            b.item(b.text("Enable Accessibility…"), true, menu::ShowSettings{SettingsSection::general}));
        entries.push_back(separator());
    }
    // Needs the permission only, so it stays enabled while the coordinator is busy. The flag makes
    // the view delay it until the menu is gone.
    entries.push_back(b.fixedItem(b.text("Window Switcher"), state.trusted, run("switcher", true)));
    entries.push_back(separator());
    entries.push_back(
        MenuBuilder::submenu(b.text("Snap Current Window"), can.canSnap, snapEntries(b, localizer)));
    // Moving needs somewhere to go: with one display the submenu is disabled even when a window
    // could be snapped.
    entries.push_back(
        MenuBuilder::submenu(b.text("Move to Another Display"), can.canSnap && state.displayCount >= 2,
                             {b.fixedItem(b.text("Next Display"), true, run("nextDisplay")),
                              b.fixedItem(b.text("Previous Display"), true, run("prevDisplay"))}));
    entries.push_back(separator());
    // Tiling that is already on can be switched off without the permission: untrusted and on gives
    // an enabled, checked item, untrusted and off a disabled one.
    entries.push_back(b.checkItem(b.text("Automatic Tiling"), state.trusted || state.automatic,
                                  state.automatic, run("toggleTiling")));
    // This submenu, the custom layouts, the groups and the workspaces always open; the conditions
    // apply to the rows inside them.
    entries.push_back(
        MenuBuilder::submenu(b.text("Tiling Layout"), true, tilingEntries(b, state, localizer)));
    entries.push_back(
        MenuBuilder::submenu(b.text("Custom Layouts"), true, customLayoutEntries(b, state, can)));
    entries.push_back(b.fixedItem(b.text("Cascade Windows"), can.hasWindows, run("cascade")));
    entries.push_back(b.fixedItem(b.text("Stack Windows"), can.hasWindows, run("stack")));
    entries.push_back(MenuBuilder::submenu(b.text("Window Groups"), true, groupEntries(b, state, can)));
    entries.push_back(
        MenuBuilder::submenu(b.text("Saved Workspaces"), true, workspaceEntries(b, state, can)));
    entries.push_back(separator());
    entries.push_back(b.fixedItem(b.text("Settings…"), true, run("settings")));
    entries.push_back(b.item(b.text("About Quillmar"), true, menu::ShowSettings{SettingsSection::about}));
    entries.push_back(b.item(b.text("Quit Quillmar"), true, menu::Quit{}));
    return entries;
}

void toggleAutomatic(CoordinatorViewPort& coordinator) {
    // Taking the menu item's own path keeps the settings' switch and the menu from drifting apart.
    perform(run("toggleTiling"), coordinator);
}

void perform(const MenuCommand& command, CoordinatorViewPort& coordinator) {
    // One overload for each alternative of MenuCommand, because std::visit must be able to call it
    // with any of them; a new command type needs its overload here. An empty command does nothing.
    struct Runner {
        CoordinatorViewPort& c;
        void operator()(std::monostate) const {}
        void operator()(const menu::ShowSettings& m) const { c.showSettings(m.section); }
        // The afterClosing flag is ignored here, so a caller that needs the delay must arrange it
        // before calling.
        void operator()(const menu::RunFixed& m) const { c.runShortcut(std::string(m.action)); }
        void operator()(const menu::SnapWindow& m) const { c.snap(m.position); }
        void operator()(const menu::SetDisplayLayout& m) const { c.setDisplayLayout(m.layout, m.display); }
        void operator()(const menu::SetDefaultLayout& m) const { c.setDefaultLayout(m.layout); }
        void operator()(const menu::ApplyCustom& m) const { c.applyCustom(m.layout); }
        void operator()(const menu::ActivateGroup& m) const { c.activateGroup(m.group); }
        void operator()(const menu::RestoreWorkspace& m) const { c.restore(m.workspace); }
        void operator()(const menu::Quit&) const {}
    };
    std::visit(Runner{coordinator}, command);
}

} // namespace quillmar
