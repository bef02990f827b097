/*
 * Checks how the coordinator's state becomes the status menu. readStatusMenuState() gathers a
 * StatusMenuState from the coordinator and the desktop, and buildStatusMenu() turns such a state
 * into a tree of entries with titles, marks, shortcut labels and commands. The tests of the tree
 * start from ready(), change what a case needs and look entries up by their path of titles,
 * without a running program. The tests at the end use the simulated desktop, because reading the
 * state and toggling automatic tiling act on a live coordinator.
 */
#include "views/StatusMenuModel.hpp"

#include "support/SimApp.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quillmar::testing {
namespace {

// Used both as the active display in ready() and inside the expected tiling command, so the two
// compare equal.
const DisplayInfo left{"1", "Left", Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), true};

// The identifiers are random, so tests must refer to a group through the state that holds it. With
// frames, only the first of the two members gets an original frame; that is enough for "Restore
// Group Frames" to be enabled while the group is active.
WindowGroup group(std::string name, bool withFrames) {
    const WindowID first{1, UUID::random()};
    WindowGroup made{UUID::random(), std::move(name), {first, WindowID{2, UUID::random()}}, {}, 0};
    if (withFrames)
        made.originalFrames[first] = Rect(0, 0, 100, 100);
    return made;
}

// Trusted, idle, two displays, something to snap and arrange, one of each record, a bound snap.
StatusMenuState ready() {
    StatusMenuState s;
    s.trusted = true;
    s.snapTarget = true;
    s.actionWindows = true;
    s.displayCount = 2;
    s.activeDisplay = left;
    s.layoutInForce = Tiling::columns;
    s.layouts = {CustomLayout::make("Code & Docs", std::nullopt, {}, 0, 0)};
    s.groups = {group("Stack", true), group("Writing", false)};
    // "Stack" is the group that has original frames, so restoring them is possible from the start.
    s.activeGroup = s.groups[0].id;
    s.workspaces = {Workspace::make("Morning", Tiling::grid, std::nullopt, {}, {})};
    // Snap bindings are stored under "snap." followed by the title of the snap.
    s.shortcuts["snap.Left Half"] = Shortcut{123, 0x1800, "⌃⌥←"};
    return s;
}

// The entry at a path of titles, or null.
const MenuEntry* find(const std::vector<MenuEntry>& entries, const std::vector<std::string_view>& path) {
    // Goes down one level for each title. Separators are passed over, the last of several equal
    // titles wins, and an empty path gives null. The result points into the entries passed in, so
    // they must outlive it.
    const std::vector<MenuEntry>* level = &entries;
    const MenuEntry* found = nullptr;
    for (const std::string_view title : path) {
        // Without this reset, a title missing at a deeper level would leave the parent in place
        // and the search would report it as a match.
        found = nullptr;
        for (const MenuEntry& entry : *level)
            if (entry.kind != MenuEntry::Kind::separator && entry.title == title)
                found = &entry;
        if (!found)
            return nullptr;
        level = &found->children;
    }
    return found;
}

// Separators become a dash, so comparing titles also checks where the separators stand.
std::vector<std::string> titles(const std::vector<MenuEntry>& entries) {
    std::vector<std::string> out;
    for (const MenuEntry& entry : entries)
        out.push_back(entry.kind == MenuEntry::Kind::separator ? "—" : entry.title);
    return out;
}

// One expectation about the entry at path, after change has been applied to a fresh ready() state.
struct Row {
    const char* scenario;
    std::function<void(StatusMenuState&)> change;
    std::vector<std::string_view> path;
    // False is also met by an entry that is absent from the menu.
    bool enabled;
    // 0 is checkable but unmarked, 1 is marked.
    int checked = -1;               // -1: not checkable
    // Null leaves the label unchecked, while an empty string demands that none is shown.
    const char* shortcut = nullptr; // the shown shortcut label, when it matters
};

TEST(StatusMenuModel, EnabledStatesCheckMarksAndShownTitles) {
    const auto same = [](StatusMenuState&) {};
    const auto untrusted = [](StatusMenuState& s) { s.trusted = false; };
    // Permission can be lost while automatic tiling is on. The item then stays enabled, so that
    // tiling can still be switched off.
    const auto untrustedAutomatic = [](StatusMenuState& s) {
        s.trusted = false;
        s.automatic = true;
    };
    const auto busy = [](StatusMenuState& s) { s.busy = true; };
    const auto oneDisplay = [](StatusMenuState& s) { s.displayCount = 1; };
    const auto nothingToSnap = [](StatusMenuState& s) { s.snapTarget = false; };
    // The binding stays stored, but its label must disappear, because a shortcut with an error is
    // not one the user can press.
    const auto snapError = [](StatusMenuState& s) { s.shortcutErrors["snap.Left Half"] = "taken"; };
    // "Writing" has no original frames, which separates stepping through the members, still
    // possible, from restoring frames, which is not.
    const auto namedActive = [](StatusMenuState& s) { s.activeGroup = s.groups[1].id; };
    const auto noActive = [](StatusMenuState& s) { s.activeGroup.reset(); };

    // Without permission, the commands that act on windows are disabled, while choosing a tiling
    // layout, opening the editors, the settings and quitting stay available. Being busy blocks the
    // commands that place windows, but leaves the switcher and automatic tiling usable. Rows
    // without a check mark expectation also assert that the entry is not checkable at all.
    const std::vector<Row> rows{
        {"ready", same, {"Window Switcher"}, true},
        {"ready", same, {"Snap Current Window"}, true},
        {"ready", same, {"Snap Current Window", "Left Half"}, true, -1, "Ctrl+Alt+Left"},
        {"ready", same, {"Snap Current Window", "Right Half"}, true, -1, ""},
        {"ready", same, {"Move to Another Display"}, true},
        {"ready", same, {"Automatic Tiling"}, true, 0},
        {"ready", same, {"Tiling Layout", "Columns"}, true, 1},
        {"ready", same, {"Tiling Layout", "Grid"}, true, 0},
        {"ready", same, {"Custom Layouts", "Code & Docs"}, true},
        {"ready", same, {"Cascade Windows"}, true},
        {"ready", same, {"Window Groups", "Restore Group Frames"}, true},
        {"ready", same, {"Window Groups", "Stack"}, true, 1},
        {"ready", same, {"Window Groups", "Writing"}, true, 0},
        {"ready", same, {"Saved Workspaces", "Morning"}, true},

        {"untrusted", untrusted, {"Enable Accessibility…"}, true},
        {"untrusted", untrusted, {"Window Switcher"}, false},
        {"untrusted", untrusted, {"Snap Current Window"}, false},
        {"untrusted", untrusted, {"Move to Another Display"}, false},
        {"untrusted", untrusted, {"Automatic Tiling"}, false, 0},
        {"untrusted", untrusted, {"Tiling Layout"}, true},
        {"untrusted", untrusted, {"Tiling Layout", "Grid"}, true, 0},
        {"untrusted", untrusted, {"Custom Layouts", "Code & Docs"}, false},
        {"untrusted", untrusted, {"Custom Layouts", "Edit Layouts…"}, true},
        {"untrusted", untrusted, {"Cascade Windows"}, false},
        {"untrusted", untrusted, {"Stack Windows"}, false},
        {"untrusted", untrusted, {"Window Groups", "Next Member"}, false},
        {"untrusted", untrusted, {"Window Groups", "Previous Member"}, false},
        {"untrusted", untrusted, {"Window Groups", "Restore Group Frames"}, false},
        {"untrusted", untrusted, {"Window Groups", "Stack"}, false, 1},
        {"untrusted", untrusted, {"Window Groups", "Manage Window Groups…"}, true},
        {"untrusted", untrusted, {"Saved Workspaces", "Morning"}, false},
        {"untrusted", untrusted, {"Saved Workspaces", "Manage Workspaces…"}, true},
        {"untrusted", untrusted, {"Settings…"}, true},
        {"untrusted", untrusted, {"About Quillmar"}, true},
        {"untrusted", untrusted, {"Quit Quillmar"}, true},
        {"untrusted, automatic on", untrustedAutomatic, {"Automatic Tiling"}, true, 1},

        {"busy", busy, {"Enable Accessibility…"}, false},
        {"busy", busy, {"Window Switcher"}, true},
        {"busy", busy, {"Automatic Tiling"}, true, 0},
        {"busy", busy, {"Snap Current Window"}, false},
        {"busy", busy, {"Move to Another Display"}, false},
        {"busy", busy, {"Cascade Windows"}, false},
        {"busy", busy, {"Stack Windows"}, false},
        {"busy", busy, {"Custom Layouts", "Code & Docs"}, false},
        {"busy", busy, {"Window Groups", "Stack"}, false, 1},
        {"busy", busy, {"Window Groups", "Next Member"}, false},
        {"busy", busy, {"Saved Workspaces", "Morning"}, false},

        {"one display", oneDisplay, {"Snap Current Window"}, true},
        {"one display", oneDisplay, {"Move to Another Display"}, false},
        {"nothing to snap", nothingToSnap, {"Snap Current Window"}, false},
        {"nothing to snap", nothingToSnap, {"Move to Another Display"}, false},
        {"shortcut error", snapError, {"Snap Current Window", "Left Half"}, true, -1, ""},
        {"named group active", namedActive, {"Window Groups", "Next Member"}, true},
        {"named group active", namedActive, {"Window Groups", "Previous Member"}, true},
        {"named group active", namedActive, {"Window Groups", "Restore Group Frames"}, false},
        {"named group active", namedActive, {"Window Groups", "Writing"}, true, 1},
        {"named group active", namedActive, {"Window Groups", "Stack"}, true, 0},
        {"no active group", noActive, {"Window Groups", "Next Member"}, false},
        {"no active group", noActive, {"Window Groups", "Restore Group Frames"}, false},
    };

    for (const Row& row : rows) {
        std::string where = row.scenario;
        for (const std::string_view title : row.path)
            where += " ▸ " + std::string(title);
        SCOPED_TRACE(where);
        // Built anew for each row, so that one scenario's change can't leak into the next.
        StatusMenuState state = ready();
        row.change(state);
        const auto menu = buildStatusMenu(state, Localizer{});
        const MenuEntry* entry = find(menu, row.path);
        if (!entry) {
            // Busy and trusted: the row that only an untrusted menu has is absent, not disabled.
            EXPECT_FALSE(row.enabled) << "missing";
            continue;
        }
        EXPECT_EQ(entry->enabled, row.enabled);
        EXPECT_EQ(entry->checkable, row.checked >= 0);
        // The mark is compared only where the entry is checkable; for plain rows its value is left
        // open.
        if (row.checked >= 0) {
            EXPECT_EQ(entry->checked, row.checked == 1);
        }
        if (row.shortcut) {
            EXPECT_EQ(entry->shortcut, row.shortcut);
        }
    }
}

// The untrusted menu is compared in full, separators included, because it has the permission row
// on top of everything else. The trusted menu is then checked by its first entry and its submenus.
TEST(StatusMenuModel, TheMenuAndItsSubmenusInOrder) {
    StatusMenuState state = ready();
    state.trusted = false;
    const auto untrustedMenu = buildStatusMenu(state, Localizer{});
    EXPECT_EQ(
        titles(untrustedMenu),
        (std::vector<std::string>{"Enable Accessibility…", "—", "Window Switcher", "—", "Snap Current Window",
                                  "Move to Another Display", "—", "Automatic Tiling", "Tiling Layout",
                                  "Custom Layouts", "Cascade Windows", "Stack Windows", "Window Groups",
                                  "Saved Workspaces", "—", "Settings…", "About Quillmar", "Quit Quillmar"}));

    const auto menu = buildStatusMenu(ready(), Localizer{});
    // With permission granted, the permission row and the separator after it are gone, and the
    // switcher moves up to the top.
    EXPECT_EQ(titles(menu).front(), "Window Switcher");
    const auto snaps = find(menu, {"Snap Current Window"})->children;
    // An ASSERT, since the index 18 below needs the entries to be there. "Restore" and "Undo
    // Window Placement" are the last two, at 18 and 19.
    ASSERT_EQ(snaps.size(), 20u);
    EXPECT_EQ(snaps.front().title, "Left Half");
    EXPECT_EQ(snaps[18].title, "Restore");
    EXPECT_EQ(snaps.back().title, "Undo Window Placement");
    EXPECT_EQ(titles(find(menu, {"Tiling Layout"})->children),
              (std::vector<std::string>{"Grid", "Columns", "Rows", "Main and Stack", "Master and Grid",
                                        "Monocle", "Manual"}));
    EXPECT_EQ(titles(find(menu, {"Window Groups"})->children),
              (std::vector<std::string>{"Next Member", "Previous Member", "Restore Group Frames", "—",
                                        "Stack", "Writing", "Manage Window Groups…"}));

    // Empty lists leave only the fixed rows, and no separator among the groups.
    StatusMenuState empty = ready();
    empty.layouts.clear();
    empty.groups.clear();
    // Otherwise the active identifier would name a group that is no longer in the list.
    empty.activeGroup.reset();
    empty.workspaces.clear();
    const auto bare = buildStatusMenu(empty, Localizer{});
    EXPECT_EQ(titles(find(bare, {"Custom Layouts"})->children), std::vector<std::string>{"Edit Layouts…"});
    EXPECT_EQ(titles(find(bare, {"Window Groups"})->children),
              (std::vector<std::string>{"Next Member", "Previous Member", "Restore Group Frames",
                                        "Manage Window Groups…"}));
    EXPECT_EQ(titles(find(bare, {"Saved Workspaces"})->children),
              std::vector<std::string>{"Manage Workspaces…"});
}

// Commands carry the chosen record, and for tiling the display, as they stood in the state the
// menu was built from. A choice therefore means what the user saw on opening, even if another
// display becomes active while the menu is up.
TEST(StatusMenuModel, CommandsCarryWhatWasReadAtOpening) {
    const StatusMenuState state = ready();
    const auto menu = buildStatusMenu(state, Localizer{});
    // Dereferences the entry directly, so the paths passed to it have to exist in the menu.
    const auto command = [&](const std::vector<std::string_view>& path) { return find(menu, path)->command; };

    EXPECT_EQ(command({"Tiling Layout", "Rows"}), MenuCommand(menu::SetDisplayLayout{Tiling::rows, left}));
    EXPECT_EQ(command({"Custom Layouts", "Code & Docs"}), MenuCommand(menu::ApplyCustom{state.layouts[0]}));
    EXPECT_EQ(command({"Window Groups", "Writing"}), MenuCommand(menu::ActivateGroup{state.groups[1]}));
    EXPECT_EQ(command({"Saved Workspaces", "Morning"}),
              MenuCommand(menu::RestoreWorkspace{state.workspaces[0]}));
    EXPECT_EQ(command({"Snap Current Window", "Bottom Third"}),
              MenuCommand(menu::SnapWindow{Snap::bottomThird}));
    EXPECT_EQ(command({"Move to Another Display", "Previous Display"}),
              MenuCommand(menu::RunFixed{"prevDisplay"}));
    EXPECT_EQ(command({"Cascade Windows"}), MenuCommand(menu::RunFixed{"cascade"}));
    EXPECT_EQ(command({"Stack Windows"}), MenuCommand(menu::RunFixed{"stack"}));
    EXPECT_EQ(command({"Settings…"}), MenuCommand(menu::RunFixed{"settings"}));
    EXPECT_EQ(command({"Custom Layouts", "Edit Layouts…"}),
              MenuCommand(menu::ShowSettings{SettingsSection::editor}));

    // Without a display the tiling rows set the default layout and compare with it.
    StatusMenuState noDisplay = ready();
    // With no display to carry, the row's command changes its type from SetDisplayLayout to
    // SetDefaultLayout. The mark still follows layoutInForce, here moved from columns to monocle.
    noDisplay.activeDisplay.reset();
    noDisplay.layoutInForce = Tiling::monocle;
    const auto bare = buildStatusMenu(noDisplay, Localizer{});
    EXPECT_EQ(find(bare, {"Tiling Layout", "Rows"})->command,
              MenuCommand(menu::SetDefaultLayout{Tiling::rows}));
    EXPECT_TRUE(find(bare, {"Tiling Layout", "Monocle"})->checked);
}

TEST(StatusMenuModel, CustomLayoutWorkspaceAndSwitcherRowsShowTheirBindings) {
    StatusMenuState state = ready();
    // A layout or workspace is bound under a prefix and its UUID, not its title, so the binding
    // doesn't depend on what the record is called.
    state.shortcuts["layout." + state.layouts[0].id.uuidString()] = Shortcut{1, 0x100, "⌘S"};
    state.shortcuts["workspace." + state.workspaces[0].id.uuidString()] = Shortcut{2, 0x100, "⌘D"};
    state.shortcuts["switcher"] = Shortcut{48, 0x800, "⌥⇥"};
    const auto menu = buildStatusMenu(state, Localizer{});
    // The menu spells modifiers out in words: a binding labelled ⌘S is shown as Super+S, and ⌥⇥ as
    // Alt+Tab.
    EXPECT_EQ(find(menu, {"Custom Layouts", "Code & Docs"})->shortcut, "Super+S");
    EXPECT_EQ(find(menu, {"Saved Workspaces", "Morning"})->shortcut, "Super+D");
    EXPECT_EQ(find(menu, {"Window Switcher"})->shortcut, "Alt+Tab");
    // Rows without an action identifier never show a label, even when one is bound under their title.
    state.shortcuts["Quit Quillmar"] = Shortcut{12, 0x100, "⌘Q"};
    EXPECT_EQ(find(buildStatusMenu(state, Localizer{}), {"Quit Quillmar"})->shortcut, "");
}

// When this program itself is in front, its own window is no snap target; whether there is one
// depends on externalApp, the other application remembered by the coordinator.
TEST_F(SimAppTest, ThisProgramFrontmostCanSnapOnlyWithARememberedApplication) {
    start();
    ASSERT_TRUE(app().trusted.get());
    // Opening a window under the program's own process identifier is what puts this program in
    // front.
    const std::int32_t self = sim.desktop.currentProcessIdentifier();
    activateApp(openWindow(self, Rect(100, 100, 400, 300), "Quillmar Settings"));
    loop.runUntilIdle();
    // Cleared after the loop has run, so that nothing remembered during the start is left to count
    // as a target.
    app().externalApp.reset();
    EXPECT_FALSE(readStatusMenuState(app(), sim.desktop).snapTarget);

    // No window was opened for process 42: remembering the application is enough for the menu to
    // offer snapping.
    app().externalApp = RunningApp{42, "Editor", "test.app42"};
    EXPECT_TRUE(readStatusMenuState(app(), sim.desktop).snapTarget);

    // Another regular application in front is a target by itself.
    app().externalApp.reset();
    activateApp(openWindow(7, Rect(100, 100, 400, 300), "Notes"));
    EXPECT_TRUE(readStatusMenuState(app(), sim.desktop).snapTarget);
}

// Permission can be withdrawn while the program runs, so opening the menu must look at the desktop
// afresh and not rely on what the coordinator knew before.
TEST_F(SimAppTest, ReadingTheMenuChecksThePermissionFirst) {
    start();
    // A regular application in front would count as a snap target, so the missing target below is
    // due to the lost permission alone.
    activateApp(openWindow(7, Rect(100, 100, 400, 300), "Notes"));
    loop.runUntilIdle();
    sim.desktop.setTrusted(false);
    const StatusMenuState state = readStatusMenuState(app(), sim.desktop);
    EXPECT_FALSE(state.trusted);
    EXPECT_FALSE(state.snapTarget); // not consulted without trust
    // The layout is still filled in without permission, here with the one from the preferences, so
    // the tiling rows have something to compare with.
    EXPECT_EQ(state.layoutInForce, app().preferences().layout);
}

// Toggles three times: off, on again, and on without permission, which must fail.
TEST_F(SimAppTest, TheAutomaticTilingItem) {
    start();
    app().automatic = true;
    // A forced reflow still pending must not outlast automatic tiling, so switching off has to
    // clear it too.
    app().forceReflow = true;
    toggleAutomatic(app());
    EXPECT_FALSE(app().automatic.get());
    EXPECT_FALSE(app().forceReflow);

    toggleAutomatic(app());
    EXPECT_TRUE(app().automatic.get());

    // Without trust, switching on is refused and the coordinator says why.
    app().automatic = false;
    sim.desktop.setTrusted(false);
    toggleAutomatic(app());
    EXPECT_FALSE(app().automatic.get());
    EXPECT_EQ(app().message.get(), app().permissionMessage());
}

} // namespace
} // namespace quillmar::testing
