/*
 * Establishes what makes two records the same, for window identities, shortcuts, rules, layouts,
 * workspaces and groups, and which values a new record starts with. Most tests copy a base record,
 * change one field and expect inequality, so a failure points to that field. Equality is strict
 * about order, absent values and the last bit of a number, with the shortcut label as the
 * exception. The last tests cover window eligibility and remembered frames.
 */
#include "models/CustomLayout.hpp"
#include "models/DisplayInfo.hpp"
#include "models/ManagedWindow.hpp"
#include "models/PlacementRule.hpp"
#include "models/SavedGroup.hpp"
#include "models/Shortcut.hpp"
#include "models/WindowAssignment.hpp"
#include "models/WindowGroup.hpp"
#include "models/WindowID.hpp"
#include "models/Workspace.hpp"
#include "models/Zone.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace quillmar {
namespace {

// Fixed ids make the expectations repeatable. Both strings must remain valid UUIDs, because the
// parse result is dereferenced without a check.
const UUID fixedA = *UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const UUID fixedB = *UUID::parse("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");

TEST(WindowIDTest, EqualityAndHashUseBothFields) {
    const WindowID window{42, fixedA};
    const WindowID sameWindow{42, fixedA};
    const WindowID laterRun{42, fixedB};
    const WindowID otherProcess{43, fixedA};

    EXPECT_EQ(window, sameWindow);
    EXPECT_NE(window, laterRun);
    EXPECT_NE(window, otherProcess);
    // Equal values must hash equally, or unordered containers would store duplicates and miss
    // lookups. Unequal hashes are not demanded for different windows, since collisions are
    // allowed.
    EXPECT_EQ(std::hash<WindowID>{}(window), std::hash<WindowID>{}(sameWindow));

    // Four entries go in, but the first two are equal, so three remain.
    const std::unordered_set<WindowID> set{window, sameWindow, laterRun, otherProcess};
    EXPECT_EQ(set.size(), 3u);
}

TEST(ShortcutTest, LabelTakesNoPartInEqualityOrHash) {
    const Shortcut a{35, 0x1800, "⌃⌥P"};
    const Shortcut b{35, 0x1800, "something else"};
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Shortcut>{}(a), std::hash<Shortcut>{}(b));

    // Each of these differs from a in just one number while the label stays the same, so both
    // numbers must take part in equality.
    EXPECT_NE(a, (Shortcut{35, 0x1900, "⌃⌥P"}));
    EXPECT_NE(a, (Shortcut{36, 0x1800, "⌃⌥P"}));

    // a and b collapse into one entry despite their different labels, leaving two.
    const std::unordered_set<Shortcut> set{a, b, {36, 0x1800, ""}};
    EXPECT_EQ(set.size(), 2u);
}

TEST(PlacementRuleTest, NewRuleHasTheDefaultsAndAFreshId) {
    const PlacementRule rule;
    EXPECT_EQ(rule.bundle, "");
    EXPECT_EQ(rule.titleContains, "");
    EXPECT_EQ(rule.display, std::nullopt);
    EXPECT_EQ(rule.region, std::nullopt);
    EXPECT_FALSE(rule.floating);
    EXPECT_FALSE(rule.excluded);
    EXPECT_TRUE(rule.enabled);

    const PlacementRule other;
    // Each default-constructed rule gets its own id, so two otherwise identical rules are unequal.
    // Copying the id over makes them equal, which proves that nothing else differed.
    EXPECT_NE(rule.id, other.id);
    EXPECT_NE(rule, other);
    PlacementRule sameId = other;
    sameId.id = rule.id;
    EXPECT_EQ(rule, sameId);
}

TEST(PlacementRuleTest, EveryFieldTakesPartInEquality) {
    const PlacementRule base{fixedA, "com.example.app", "Inbox", "D1", Snap::left, false, false, true};
    // Each edit starts from a new copy of base, so an inequality can come only from the named
    // field. The bundle and title edits change nothing but letter case, which shows that both
    // compare case-sensitively. A field added to the rule needs a row here to be covered.
    const std::vector<std::pair<const char*, std::function<void(PlacementRule&)>>> edits{
        {"id", [](PlacementRule& r) { r.id = fixedB; }},
        {"bundle", [](PlacementRule& r) { r.bundle = "com.example.App"; }},
        {"titleContains", [](PlacementRule& r) { r.titleContains = "inbox"; }},
        {"display", [](PlacementRule& r) { r.display = std::nullopt; }},
        {"region", [](PlacementRule& r) { r.region = Snap::right; }},
        {"floating", [](PlacementRule& r) { r.floating = true; }},
        {"excluded", [](PlacementRule& r) { r.excluded = true; }},
        {"enabled", [](PlacementRule& r) { r.enabled = false; }},
    };
    for (const auto& [field, edit] : edits) {
        PlacementRule edited = base;
        edit(edited);
        EXPECT_NE(base, edited) << field;
    }
}

TEST(SavedRecordsTest, GetANewIdUnlessGiven) {
    const Zone zone = Zone::make(Rect(0, 0, 0.5, 1));
    EXPECT_NE(zone.id, Zone::make(Rect(0, 0, 0.5, 1)).id);
    // The default id is generated for each object, not once for the type.
    EXPECT_NE(Zone{}.id, Zone{}.id);
    EXPECT_EQ((Zone{fixedA, Rect(0, 0, 1, 1)}).id, fixedA);

    const CustomLayout layout = CustomLayout::make("Halves", std::nullopt, {zone}, 8, 8);
    EXPECT_NE(layout.id, CustomLayout::make("Halves", std::nullopt, {zone}, 8, 8).id);
    EXPECT_EQ(layout.useForDrag, std::nullopt);
    // Naming the id in aggregate initialisation replaces the generated one, so a record can be
    // rebuilt with the id it already had.
    EXPECT_EQ((CustomLayout{.id = fixedA, .name = "Fixed"}).id, fixedA);

    const Workspace workspace = Workspace::make("Desk", Tiling::columns, std::nullopt, {}, {});
    EXPECT_NE(workspace.id, Workspace::make("Desk", Tiling::columns, std::nullopt, {}, {}).id);
    EXPECT_FALSE(workspace.launchMissing);
    EXPECT_EQ((Workspace{.id = fixedB, .name = "Fixed"}).id, fixedB);
}

TEST(SavedRecordsTest, EqualityDistinguishesWhatTheStoredFormDistinguishes) {
    const Rect fraction(0.25, 0, 0.5, 1);
    const WindowAssignment assignment{"com.example.app", "Notes", std::nullopt, "D1", fraction};
    WindowAssignment lastDigit = assignment;
    // nextafter gives the closest double above 0.25, so this fails if equality ever gains a
    // tolerance.
    lastDigit.frame.origin.x = std::nextafter(0.25, 1.0);
    EXPECT_NE(assignment, lastDigit);
    WindowAssignment withIdentifier = assignment;
    withIdentifier.identifier = "main";
    EXPECT_NE(assignment, withIdentifier);

    const CustomLayout layout{fixedA, "Halves", std::nullopt, {Zone{fixedB, fraction}}, 8, 8, std::nullopt};
    CustomLayout dragFalse = layout;
    // Unset and false are separate states of useForDrag and must not compare equal.
    dragFalse.useForDrag = false;
    EXPECT_NE(layout, dragFalse);
    CustomLayout movedZone = layout;
    movedZone.zones[0].rect.size.width = 0.4;
    EXPECT_NE(layout, movedZone);
    // Copying keeps the layout's id and its zones' ids; only make() hands out new ones.
    EXPECT_EQ(layout, CustomLayout(layout));

    const DisplayInfo display{"D1", "Built-in", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 800), true};
    DisplayInfo movedBounds = display;
    movedBounds.bounds.origin.x = -1440;
    DisplayInfo movedDock = display;
    // The usable area now ends at 25 + 875 = 900, the bottom of the bounds. The bounds themselves
    // are unchanged, so usable must be compared separately.
    movedDock.usable.size.height = 875;
    EXPECT_NE(display, movedBounds);
    EXPECT_NE(display, movedDock);

    const Workspace workspace{fixedA, "Desk", Tiling::grid, std::nullopt, {assignment}, {display}, false};
    Workspace emptyMap = workspace;
    // An empty map is not the same as no map, so replacing one with the other would count as an
    // edit.
    emptyMap.displayLayouts = std::map<std::string, Tiling>{};
    EXPECT_NE(workspace, emptyMap);
    Workspace otherLayouts = emptyMap;
    otherLayouts.displayLayouts->emplace("D1", Tiling::rows);
    EXPECT_NE(emptyMap, otherLayouts);
    Workspace reordered = workspace;
    reordered.assignments.push_back(withIdentifier);
    Workspace reorderedBack = workspace;
    reorderedBack.assignments.insert(reorderedBack.assignments.begin(), withIdentifier);
    // Both workspaces hold the same two assignments, one appended and one inserted in front, so
    // only their order differs.
    EXPECT_NE(reordered, reorderedBack);

    const SavedGroup group{fixedA, "Mail", {assignment, withIdentifier}};
    EXPECT_EQ(group, (SavedGroup{fixedA, "Mail", {assignment, withIdentifier}}));
    EXPECT_NE(group, (SavedGroup{fixedA, "Mail", {withIdentifier, assignment}}));
}

TEST(SavedRecordsTest, NotANumberEqualsNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The NaN sits inside the nested frame, and the layout below has one in its own gap. Either is
    // enough to make a record unequal to itself.
    const WindowAssignment assignment{"com.example.app", "", std::nullopt, "D1", Rect(nan, 0, 1, 1)};
    EXPECT_NE(assignment, assignment);
    const CustomLayout layout{fixedA, "Odd", std::nullopt, {}, nan, 8, std::nullopt};
    EXPECT_NE(layout, layout);
}

TEST(ManagedWindowTest, EligibleOnlyWhenShownWindowedAndMovable) {
    struct Case {
        bool minimized, fullScreen, movable, eligible;
    };
    // Only the first row meets all three conditions. The next three break one each, so dropping
    // any single check makes a row fail.
    const Case cases[] = {
        {false, false, true, true},   {true, false, true, false}, {false, true, true, false},
        {false, false, false, false}, {true, true, false, false},
    };
    for (const auto& c : cases) {
        ManagedWindow window;
        window.minimized = c.minimized;
        window.fullScreen = c.fullScreen;
        window.movable = c.movable;
        window.resizable = false; // size does not matter for commands
        EXPECT_EQ(window.isEligible(), c.eligible) << c.minimized << c.fullScreen << c.movable;
    }
}

TEST(WindowGroupTest, NewGroupRemembersNothing) {
    const WindowGroup group{fixedA, "Stack", {WindowID{1, fixedB}}, {}, 0};
    EXPECT_TRUE(group.originalFrames.empty());
    EXPECT_EQ(group.index, 0);

    WindowGroup cascade = group;
    cascade.originalFrames[WindowID{1, fixedB}] = Rect(10, 20, 300, 200);
    // Writing again under an equal WindowID replaces the stored frame instead of adding a second,
    // so the map keeps one frame per window.
    cascade.originalFrames[WindowID{1, fixedB}] = Rect(0, 0, 1, 1);
    EXPECT_EQ(cascade.originalFrames.size(), 1u);
}

} // namespace
} // namespace quillmar
