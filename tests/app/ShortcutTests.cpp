/*
 * Checks the path from an action identifier to its effect. An identifier string is resolved
 * against the preferences into a command, or into std::monostate when nothing matches, and
 * runShortcut then carries the command out if its conditions hold. The later tests cover the list
 * of assignable actions, the refusal of key combinations already taken, and pressed hot keys.
 * Tests on the simulated application share its preferences from step to step, so the order of the
 * steps matters in them.
 */
#include "app/ShortcutCommand.hpp"
#include "models/FixedCommands.hpp"
#include "support/SimApp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace quillmar::testing {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char may hold.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

Workspace workspace(std::string name) {
    return Workspace::make(std::move(name), Tiling::grid, std::nullopt, {}, {});
}

TEST(ShortcutCommand, ResolvesExactIdentifiersOnly) {
    Preferences p;
    p.workspaces = {workspace("Office"), workspace("Home")};
    p.defaultWorkspace = p.workspaces[1].id;
    // Relies on default preferences holding at least one layout, since front() on an empty vector
    // is undefined.
    const CustomLayout& layout = p.layouts.front();
    const Workspace& office = p.workspaces[0];
    const std::string officeID = office.id.uuidString();
    const std::string layoutID = layout.id.uuidString();

    // Matching is on the whole text, so a change of case, a trailing space or a missing prefix
    // gives std::monostate. The prefix also decides which list is searched: the layout's
    // identifier after "workspace." finds nothing, although that identifier exists among the
    // layouts.
    const struct {
        std::string action;
        ShortcutCommand command;
    } cases[] = {
        {"snap.Left Half", Snap::left},
        {"snap.Restore", Snap::restore}, // the snap position, not "undo"
        {"snap.Maximize", Snap::maximize},
        {"snap.left half", std::monostate{}},
        {"Left Half", std::monostate{}},
        {"snap.Left Half ", std::monostate{}},
        {"snap.", std::monostate{}},
        {"workspace." + officeID, office},
        {"workspace." + lowered(officeID), std::monostate{}},
        {"workspace." + layoutID, std::monostate{}},
        {"layout." + layoutID, layout},
        {"layout." + lowered(layoutID), std::monostate{}},
        {"layout." + officeID, std::monostate{}},
        {officeID, std::monostate{}},
        {"switcher", FixedCommand{"switcher"}},
        {"settings", FixedCommand{"settings"}},
        {"undo", FixedCommand{"undo"}},
        {"nextDisplay", FixedCommand{"nextDisplay"}},
        {"prevDisplay", FixedCommand{"prevDisplay"}},
        {"nextLayout", FixedCommand{"nextLayout"}},
        {"prevLayout", FixedCommand{"prevLayout"}},
        {"toggleTiling", FixedCommand{"toggleTiling"}},
        {"stack", FixedCommand{"stack"}},
        {"cascade", FixedCommand{"cascade"}},
        {"unstack", FixedCommand{"unstack"}},
        {"nextStack", FixedCommand{"nextStack"}},
        {"prevStack", FixedCommand{"prevStack"}},
        {"restoreDefault", FixedCommand{"restoreDefault"}},
        {"Switcher", std::monostate{}},
        {"", std::monostate{}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(shortcutCommand(c.action, p) == c.command) << c.action;
}

TEST(ShortcutCommand, RestoringTheDefaultNeedsAWorkspaceWithItsID) {
    Preferences p;
    p.workspaces = {workspace("Office"), workspace("Home")};
    p.defaultWorkspace = p.workspaces[1].id;
    EXPECT_EQ(defaultWorkspace(p), p.workspaces[1]);
    p.defaultWorkspace.reset();
    EXPECT_EQ(defaultWorkspace(p), std::nullopt) << "no default";
    // An identifier that matches no stored workspace gives the same answer as having no default at
    // all, so callers have one empty case to handle.
    p.defaultWorkspace = UUID::random(); // a deleted workspace's
    EXPECT_EQ(defaultWorkspace(p), std::nullopt) << "deleted default";

    // Two workspaces with one id: the first in stored order, for its id and as the default.
    p.workspaces[1].id = p.workspaces[0].id;
    p.defaultWorkspace = p.workspaces[0].id;
    // The two workspaces now share an id but still differ in name, so this comparison shows which
    // of them was picked.
    EXPECT_EQ(defaultWorkspace(p), p.workspaces[0]);
    EXPECT_TRUE(shortcutCommand("workspace." + p.workspaces[0].id.uuidString(), p) ==
                ShortcutCommand{p.workspaces[0]});
}

// Every catalogued action reaches a command: a catalogue entry the dispatcher cannot resolve would be a
// shortcut that can be recorded but never runs.
TEST(ShortcutCommand, EveryBuiltInActionNamesACommand) {
    // No workspaces are set up, because a built-in action has to resolve from its identifier
    // alone. Whether the command can do anything at that moment is a separate question, tested
    // further down.
    const Preferences p;
    for (const ShortcutAction& action : ShortcutAction::builtIn())
        EXPECT_FALSE(std::holds_alternative<std::monostate>(shortcutCommand(action.id, p))) << action.id;
}

TEST_F(SimAppTest, RestoreDefaultRestoresTheDefaultWorkspace) {
    start();
    app().updatePreferences([](Preferences& p) {
        // Three different tilings keep the outcomes apart: grid would mean nothing was restored,
        // columns that the first workspace was taken, and rows that the default one was.
        p.layout = Tiling::grid;
        p.workspaces = {Workspace::make("Office", Tiling::columns, std::nullopt, {}, {}),
                        Workspace::make("Home", Tiling::rows, std::nullopt, {}, {})};
        p.defaultWorkspace = p.workspaces[1].id;
    });
    app().runShortcut("restoreDefault");
    loop.runUntilIdle();
    EXPECT_EQ(app().preferences().layout, Tiling::rows);
}

TEST_F(SimAppTest, TheFixedCommandsHonourTheirPreconditions) {
    start();
    ASSERT_TRUE(app().trusted.get());
    app().message = "";

    app().runShortcut("switcher");
    EXPECT_EQ(features.switcher->shows, 1);
    // Recording and missing permission are tried one at a time, so each must block the switcher by
    // itself. The count stays at 1 and no message is written in either case.
    app().recordingShortcut = true;
    app().runShortcut("switcher");
    app().recordingShortcut = false;
    sim.desktop.setTrusted(false);
    app().checkPermission();
    app().runShortcut("switcher");
    EXPECT_EQ(features.switcher->shows, 1);
    EXPECT_EQ(app().message.get(), "");

    // Switching tiling off needs no permission; switching it on does, and says so.
    app().automatic = true;
    // Set by hand so that the check below proves that switching off clears it, instead of finding
    // it false from the start.
    app().forceReflow = true;
    app().runShortcut("toggleTiling");
    EXPECT_FALSE(app().automatic.get());
    EXPECT_FALSE(app().forceReflow);
    app().runShortcut("toggleTiling");
    EXPECT_FALSE(app().automatic.get());
    EXPECT_EQ(app().message.get(), app().permissionMessage());
    // No checkPermission call follows this time, yet the toggle must succeed now that permission
    // is back.
    sim.desktop.setTrusted(true);
    app().runShortcut("toggleTiling");
    EXPECT_TRUE(app().automatic.get());
    EXPECT_TRUE(app().forceReflow);

    const int shows = settings.shows;
    app().message = "";
    // Three of these name no command. "restoreDefault" does name one, but this test has set no
    // default workspace, so it too must end without a message or a window.
    for (const char* nothing : {"Settings", "restoreDefault", "workspace.", "bogus"})
        app().runShortcut(nothing);
    EXPECT_EQ(settings.shows, shows);
    EXPECT_EQ(app().message.get(), "");
    app().runShortcut("settings");
    EXPECT_EQ(settings.shows, shows + 1);
}

TEST_F(SimAppTest, ActionsListTheCatalogueThenWorkspacesThenLayouts) {
    start();
    app().updatePreferences([](Preferences& p) {
        p.workspaces = {workspace("Office"), workspace("Home")};
        // Leaves exactly one layout, so the end of the action list has a known shape: two
        // workspaces, then one layout.
        p.layouts.resize(1);
        p.layouts[0].name = "Quarters";
    });
    const Preferences& p = app().preferences();
    std::vector<ShortcutAction> expected = ShortcutAction::builtIn();
    expected.push_back({"workspace." + p.workspaces[0].id.uuidString(), "Restore Office"});
    expected.push_back({"workspace." + p.workspaces[1].id.uuidString(), "Restore Home"});
    expected.push_back({"layout." + p.layouts[0].id.uuidString(), "Apply Quarters"});
    std::vector<std::pair<std::string, std::string>> listed, wanted;
    for (const auto& action : app().shortcutActions())
        listed.emplace_back(action.id, action.title);
    for (const auto& action : expected)
        wanted.emplace_back(action.id, action.title);
    EXPECT_EQ(listed, wanted);

    // The last three entries are Office, Home and Quarters, so size() - 3 is Office. Renaming it
    // must change the title but not the id, since bindings are stored under the id and would
    // otherwise be lost.
    const std::string id = wanted[wanted.size() - 3].first;
    app().updatePreferences([](Preferences& renamed) { renamed.workspaces[0].name = "Studio"; });
    const auto renamed = app().shortcutActions();
    EXPECT_EQ(renamed[renamed.size() - 3].id, id);
    EXPECT_EQ(renamed[renamed.size() - 3].title, "Restore Studio");
}

TEST_F(SimAppTest, AssigningRefusesACombinationAnotherActionHolds) {
    start();
    const Shortcut settingsKeys = ShortcutAction::defaults().at("settings");
    const Shortcut switcherKeys = ShortcutAction::defaults().at("switcher");
    const UUID deleted = UUID::random();
    // A binding can outlive its workspace. It still occupies its keys, and as no title is left to
    // show, the refusal message names the raw identifier.
    const std::string stale = "workspace." + deleted.uuidString();
    app().updatePreferences([&](Preferences& p) { p.shortcuts[stale] = Shortcut{7, 0x100, "⌘X"}; });
    int changes = 0;
    const Subscription counting = app().observePreferences([&](const Preferences&) { ++changes; });

    // The cases run in order on one application, so an accepted assignment is still there for the
    // next case. Two shortcuts collide when key and modifiers agree; the label plays no part,
    // which is why the "P!" variant and the one with an empty label are refused too.
    const struct {
        const char* name;
        std::optional<Shortcut> shortcut;
        std::string action;
        bool answer;
        std::string message; // "" when none is written
    } cases[] = {
        {"another action's keys", settingsKeys, "switcher", false,
         "This shortcut is already assigned to Open Quillmar Settings."},
        {"the same keys, another label", Shortcut{settingsKeys.key, settingsKeys.modifiers, "P!"}, "switcher",
         false, "This shortcut is already assigned to Open Quillmar Settings."},
        {"a deleted workspace's keys", Shortcut{7, 0x100, ""}, "undo", false,
         "This shortcut is already assigned to " + stale + "."},
        {"the action's own keys", switcherKeys, "switcher", true, ""},
        {"free keys", Shortcut{12, 0x1800, "⌃⌥Q"}, "undo", true, ""},
        {"removing a binding that is not there", std::nullopt, "cascade", true, ""},
        {"removing a binding", std::nullopt, "switcher", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app().message = "";
        const Preferences before = app().preferences();
        // Counted afresh for every case, so earlier accepted assignments do not disturb the
        // comparison.
        const int changesBefore = changes;

        EXPECT_EQ(app().assignShortcut(c.shortcut, c.action), c.answer);

        EXPECT_EQ(app().message.get(), c.message);
        // An accepted call notifies once even if the bindings end up unchanged, as when an action
        // is given the keys it already has. A refused call does not notify.
        EXPECT_EQ(changes, changesBefore + (c.answer ? 1 : 0)); // one change, saved once
        // The expected state starts from the copy taken before the call. A refusal leaves it
        // alone, an assignment writes one entry and a removal erases one, so comparing whole
        // preferences also catches changes to anything else.
        Preferences wanted = before;
        if (c.answer && c.shortcut)
            wanted.shortcuts[c.action] = *c.shortcut;
        else if (c.answer)
            wanted.shortcuts.erase(c.action);
        EXPECT_EQ(app().preferences(), wanted);
        // A new store reading the same defaults shows what was really saved, not just what the
        // application holds in memory.
        EXPECT_EQ(SettingsStore(sim.defaults, sim.log).load(), app().preferences());
    }
}

TEST_F(SimAppTest, ANewBindingIsWhatThePressedKeysRun) {
    start();
    const Shortcut old = ShortcutAction::defaults().at("settings");
    ASSERT_TRUE(app().assignShortcut(Shortcut{12, 0x1800, "⌃⌥Q"}, "settings"));
    const int shows = settings.shows;
    // The old keys are pressed first and must do nothing, which shows that the new binding
    // replaced them and was not merely added. Pressing 12 with 0x1800 then raises the count by
    // one.
    sim.hotKeys.press(old.key, old.modifiers);
    loop.runUntilIdle();
    EXPECT_EQ(settings.shows, shows);
    sim.hotKeys.press(12, 0x1800);
    loop.runUntilIdle();
    EXPECT_EQ(settings.shows, shows + 1);
}

} // namespace
} // namespace quillmar::testing
