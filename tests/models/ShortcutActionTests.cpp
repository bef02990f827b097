/*
 * Fixes the list of built-in shortcut actions, their titles and their default key bindings.
 * Identifiers matter most here, since shortcuts are looked up by them: they must be unique, keep
 * their order and stay the same whatever localizer supplies the titles. The expected tables are
 * written out by hand, so a change to an action or binding has to be repeated here.
 */
#include "models/ShortcutAction.hpp"

#include "models/Snap.hpp"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

namespace quillmar {
namespace {

TEST(ShortcutAction, BuiltInListsSnapPositionsThenFixedActions) {
    const auto actions = ShortcutAction::builtIn();
    // The total is 19 snap positions plus the 14 fixed actions below. It is asserted first because
    // the loops index into the list; a new Snap case changes both this number and the offset 19
    // used further down.
    ASSERT_EQ(actions.size(), 33u);
    const auto snaps = allCases<Snap>();
    for (std::size_t i = 0; i < snaps.size(); ++i) {
        EXPECT_EQ(actions[i].id, "snap." + std::string(rawValue(snaps[i])));
        EXPECT_EQ(actions[i].title, rawValue(snaps[i]));
    }
    const std::vector<std::pair<std::string, std::string>> fixed{
        {"switcher", "Window Switcher"},          {"settings", "Open Quillmar Settings"},
        {"undo", "Undo Window Placement"},        {"nextDisplay", "Next Display"},
        {"prevDisplay", "Previous Display"},      {"nextLayout", "Next Tiling Layout"},
        {"prevLayout", "Previous Tiling Layout"}, {"toggleTiling", "Toggle Automatic Tiling"},
        {"cascade", "Cascade Windows"},           {"stack", "Stack Windows"},
        {"unstack", "Restore Group Frames"},      {"nextStack", "Next Stack Member"},
        {"prevStack", "Previous Stack Member"},   {"restoreDefault", "Restore Default Workspace"},
    };
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        EXPECT_EQ(actions[19 + i].id, fixed[i].first);
        EXPECT_EQ(actions[19 + i].title, fixed[i].second);
    }
    std::set<std::string> ids;
    for (const auto& action : actions)
        ids.insert(action.id);
    // A set drops duplicates, so two actions sharing an id would make it smaller than the list.
    EXPECT_EQ(ids.size(), actions.size());
}

TEST(ShortcutAction, TitlesFollowTheLocalizerAndIdentifiersDoNot) {
    // Marks whatever key it is given, which shows that each title goes through the localizer and
    // that the key passed is the English title itself.
    struct Shouting : Localizer {
        std::string text(std::string_view key) const override { return std::string("!").append(key); }
    };
    const auto english = ShortcutAction::builtIn();
    const auto translated = ShortcutAction::builtIn(Shouting{});
    ASSERT_EQ(translated.size(), english.size());
    for (std::size_t i = 0; i < english.size(); ++i) {
        EXPECT_EQ(translated[i].id, english[i].id);
        EXPECT_EQ(translated[i].title, "!" + english[i].title);
    }
}

TEST(ShortcutAction, DefaultBindings) {
    struct Row {
        const char* action;
        std::uint32_t key;
        std::uint32_t modifiers;
        const char* label;
    };
    // The modifier masks add up bit by bit: ⌥ alone is 0x800, and ⌃⌥ is 0x1000 + 0x800 = 0x1800.
    const std::vector<Row> rows{
        {"snap.Left Half", 123, 0x1800, "⌃⌥←"}, {"snap.Right Half", 124, 0x1800, "⌃⌥→"},
        {"snap.Top Half", 126, 0x1800, "⌃⌥↑"},  {"snap.Bottom Half", 125, 0x1800, "⌃⌥↓"},
        {"snap.Maximize", 36, 0x1800, "⌃⌥↩"},   {"snap.Center", 8, 0x1800, "⌃⌥C"},
        {"snap.Restore", 51, 0x1800, "⌃⌥⌫"},    {"settings", 35, 0x1800, "⌃⌥P"},
        {"switcher", 48, 0x800, "⌥⇥"},
    };
    const auto& defaults = ShortcutAction::defaults();
    // Equal sizes together with the lookup of each row mean that no further default exists beyond
    // those listed.
    ASSERT_EQ(defaults.size(), rows.size());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        ASSERT_TRUE(defaults.contains(row.action));
        const Shortcut& shortcut = defaults.at(row.action);
        EXPECT_EQ(shortcut.key, row.key);
        EXPECT_EQ(shortcut.modifiers, row.modifiers);
        EXPECT_EQ(shortcut.label, row.label);
    }
    // Registering the defaults must never collide with itself.
    std::unordered_set<Shortcut> distinct;
    for (const auto& [action, shortcut] : defaults)
        distinct.insert(shortcut);
    EXPECT_EQ(distinct.size(), defaults.size());
}

// The switcher has a default binding but is not in this list. The list is also what settings
// without a readable offeredDefaults are given, so its content affects how stored settings read.
TEST(ShortcutAction, OriginalDefaultIdsAreTheBoundSnapsThenSettings) {
    EXPECT_EQ(
        ShortcutAction::originalDefaultIDs(),
        (std::vector<std::string>{"snap.Left Half", "snap.Right Half", "snap.Top Half", "snap.Bottom Half",
                                  "snap.Maximize", "snap.Center", "snap.Restore", "settings"}));
}

} // namespace
} // namespace quillmar
