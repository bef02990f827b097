/*
 * Checks how a stored record is completed with the default shortcuts and built-in layouts. Seeding
 * takes a record and returns a completed one, with marks in offeredDefaults for what has been
 * offered, so that a shortcut the user removed does not return. Layouts are matched by id and by
 * name, and built-in zones that have collapsed get their original sizes back. The coordinator does
 * this when it is made, but storage keeps the old bytes until the first change of a setting.
 */
#include "app/AppCoordinator.hpp"
#include "app/CoordinatorWorkspaces.hpp"
#include "models/DefaultLayouts.hpp"
#include "services/SettingsStore.hpp"
#include "support/SimApp.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillmar::testing {
namespace {

const CustomLayout& builtIn(std::size_t index) {
    return DefaultLayouts::all().at(index);
}

// Counts instead of searching, so that a layout added twice is noticed too.
std::size_t countID(const Preferences& preferences, const UUID& id) {
    return static_cast<std::size_t>(
        std::count_if(preferences.layouts.begin(), preferences.layouts.end(),
                      [&](const CustomLayout& layout) { return layout.id == id; }));
}

bool offered(const Preferences& preferences, std::string_view mark) {
    return std::find(preferences.offeredDefaults.begin(), preferences.offeredDefaults.end(), mark) !=
           preferences.offeredDefaults.end();
}

// A record as an older version stored it: nothing offered, no layouts.
Preferences bare() {
    // A newly made record already holds the built-in layouts, so the lists have to be emptied by
    // hand.
    Preferences preferences;
    preferences.offeredDefaults.clear();
    preferences.layouts.clear();
    preferences.shortcuts.clear();
    return preferences;
}

TEST(Seeding, DefaultShortcutsAreOfferedOnceAndNeverOverAnotherBinding) {
    const auto& [id, shortcut] = *ShortcutAction::defaults().begin();
    const auto& [otherID, otherShortcut] = *std::next(ShortcutAction::defaults().begin());

    // A mark without a binding means that the user removed the shortcut, and seeding must respect
    // that.
    Preferences alreadyOffered = bare();
    alreadyOffered.offeredDefaults.push_back(id);
    EXPECT_FALSE(AppCoordinator::seeded(alreadyOffered).shortcuts.contains(id));

    // The user gave the default's keys to another action.
    Preferences keysTaken = bare();
    keysTaken.shortcuts["snap.Center"] = shortcut;
    const Preferences seeded = AppCoordinator::seeded(keysTaken);
    // The default gives way to the user's binding but is still marked as offered, so it will not
    // turn up later when the keys become free. The conflict touches this shortcut alone: the next
    // default is bound as usual.
    EXPECT_FALSE(seeded.shortcuts.contains(id));
    EXPECT_TRUE(offered(seeded, id));
    EXPECT_EQ(seeded.shortcuts.at(otherID), otherShortcut);

    // Seeding again adds nothing.
    EXPECT_EQ(AppCoordinator::seeded(seeded), seeded);
}

TEST(Seeding, BuiltInLayouts) {
    // A user layout named like a built-in keeps its place; the built-in is not added.
    Preferences named = bare();
    // Shares only its name with the built-in and has an id of its own, so the match must be made
    // by name.
    CustomLayout mine = CustomLayout::make(builtIn(1).name, std::nullopt, {}, 0, 0);
    named.layouts.push_back(mine);
    Preferences seeded = AppCoordinator::seeded(named);
    EXPECT_EQ(countID(seeded, builtIn(1).id), 0u);
    EXPECT_EQ(std::count_if(seeded.layouts.begin(), seeded.layouts.end(),
                            [&](const CustomLayout& layout) { return layout.name == builtIn(1).name; }),
              1);

    // Missing built-ins come back at the front, in built-in order, once.
    Preferences afterUpgrade = bare();
    afterUpgrade.layouts.push_back(mine);
    for (const std::string& mark : DefaultLayouts::offeredIDs())
        afterUpgrade.offeredDefaults.push_back(mark);
    seeded = AppCoordinator::seeded(afterUpgrade);
    // The user's layout stands in for the built-in of the same name, so with n built-ins n - 1 are
    // added and the total is n. The offered marks do not hold them back here, as they would a
    // shortcut.
    ASSERT_EQ(seeded.layouts.size(), DefaultLayouts::all().size());
    EXPECT_EQ(seeded.layouts.front().id, builtIn(0).id);
    EXPECT_EQ(seeded.layouts.back().id, mine.id);
    EXPECT_EQ(AppCoordinator::seeded(seeded).layouts.size(), seeded.layouts.size());

    // A built-in the user renamed is still that built-in: its id is not added a second time.
    Preferences renamed = bare();
    CustomLayout kept = builtIn(2);
    kept.name = "My columns";
    renamed.layouts.push_back(kept);
    seeded = AppCoordinator::seeded(renamed);
    EXPECT_EQ(countID(seeded, builtIn(2).id), 1u);
    // The mark uses the built-in's own name, not the one the user gave it.
    EXPECT_TRUE(offered(seeded, "layout." + builtIn(2).name));
}

TEST(Seeding, CollapsedBuiltInZonesAreRepaired) {
    struct Case {
        std::optional<double> width, height; // none: as built in
        bool repaired;
    };
    // A side below 0.01 counts as collapsed: 0.009 brings the built-in zones back, while exactly
    // 0.01 is left as the user's choice. Either side is enough.
    for (const Case& c : {Case{0.009, std::nullopt, true}, Case{0.01, std::nullopt, false},
                          Case{std::nullopt, 0.009, true}}) {
        Preferences preferences;
        CustomLayout& layout = preferences.layouts.at(0);
        ASSERT_EQ(layout.id, builtIn(0).id);
        Size& size = layout.zones.at(0).rect.size;
        size.width = c.width.value_or(size.width);
        size.height = c.height.value_or(size.height);
        const Preferences seeded = AppCoordinator::seeded(preferences);
        EXPECT_EQ(seeded.layouts.at(0).zones == builtIn(0).zones, c.repaired)
            << c.width.value_or(-1) << " x " << c.height.value_or(-1);
    }
    // A layout with no zones at all is not a collapsed one and stays empty.
    Preferences empty;
    empty.layouts.at(0).zones.clear();
    EXPECT_TRUE(AppCoordinator::seeded(empty).layouts.at(0).zones.empty());
}

TEST_F(SimAppTest, TheSeededRecordIsSavedOnlyWithTheFirstChange) {
    Preferences stored = bare();
    stored.restoreAtLaunch = false;
    stored.defaultWorkspace = UUID::random();
    SettingsStore(sim.defaults, sim.log).save(stored);
    const auto before = sim.defaults.data(SettingsStore::key);

    make();
    // No stored workspace has this id, so it would still be waiting if restoring at launch were
    // on. It is empty because that setting is off.
    EXPECT_FALSE(app().workspaces().startupWorkspace());
    EXPECT_EQ(app().preferences(), AppCoordinator::seeded(stored));
    EXPECT_EQ(sim.defaults.data(SettingsStore::key), before);

    app().updatePreferences([](Preferences& p) { p.gap = 4; });
    EXPECT_EQ(SettingsStore(sim.defaults, sim.log).load(), app().preferences());
}

} // namespace
} // namespace quillmar::testing
