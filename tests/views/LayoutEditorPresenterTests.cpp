/*
 * Checks the decisions behind the layout editor as plain functions, without widgets or a
 * coordinator: what the presets create, which defaults can be restored, what the pickers offer,
 * when a layout can be applied, and how a drop changes the order. The functions take the current
 * layouts or displays as arguments, and the tests look at what comes back. Layouts are told apart
 * by id, so equal or empty names do no harm; restoring defaults is the exception, as it accepts a
 * matching name too.
 */
#include "views/settings/LayoutEditorPresenter.hpp"

#include "models/DefaultLayouts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace quillmar {
namespace {

// Leaves out the zone ids, which are new for each layout, so that the regions can be compared by
// themselves.
std::vector<Rect> rects(const CustomLayout& layout) {
    std::vector<Rect> found;
    for (const Zone& zone : layout.zones)
        found.push_back(zone.rect);
    return found;
}

// Keeps the list order, because several tests compare order and not just content.
std::vector<std::string> names(const std::vector<CustomLayout>& layouts) {
    std::vector<std::string> found;
    for (const CustomLayout& layout : layouts)
        found.push_back(layout.name);
    return found;
}

// A layout with a single zone over the whole area. Each call gives a new id, so two calls with one
// name yield two different layouts.
CustomLayout named(std::string name) {
    return newLayout(std::move(name), {{0, 0, 1, 1}});
}

TEST(LayoutEditorPresenter, PresetsCreateTheirZonesUnderTheLiteralName) {
    // The way a fraction is computed matters for an exact comparison: as doubles, 1 - 1.0 / 3.0
    // and 2.0 / 3.0 differ in the last bit.
    const double third = 1.0 / 3.0;
    const double twoThirds = 2.0 / 3.0;
    // The item is the menu text and the name is what the new layout is called. They differ for the
    // blank preset alone. A zone is x, y, width and height as parts of the whole, so the third
    // column starts at 2/3 and is 1/3 wide.
    const struct {
        const char* item;
        const char* name;
        std::vector<Rect> zones;
    } expected[] = {
        {"Blank Layout", "Untitled Layout", {{0.1, 0.1, 0.55, 0.55}}},
        {"Halves", "Halves", {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}},
        {"Quarters",
         "Quarters",
         {{0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}},
        {"ThirdsColumn", "ThirdsColumn", {{0, 0, third, 1}, {third, 0, third, 1}, {twoThirds, 0, third, 1}}},
        {"ThirdsRow", "ThirdsRow", {{0, 0, 1, third}, {0, third, 1, third}, {0, twoThirds, 1, third}}},
        {"TwoThirdsColumn", "TwoThirdsColumn", {{0, 0, twoThirds, 1}, {twoThirds, 0, third, 1}}},
        {"TwoThirdsRow", "TwoThirdsRow", {{0, 0, 1, twoThirds}, {0, twoThirds, 1, third}}},
    };
    const auto& presets = layoutPresets();
    // Has to stop the test on a mismatch, because the loop runs to the size of presets and would
    // read past the end of a shorter table.
    ASSERT_EQ(presets.size(), std::size(expected));
    for (std::size_t i = 0; i < presets.size(); ++i) {
        EXPECT_EQ(presets[i].item, expected[i].item);
        EXPECT_EQ(presets[i].name, expected[i].name);
        // Exact doubles: a zone edge a last bit off would leave a hairline between windows.
        EXPECT_EQ(presets[i].regions, expected[i].zones) << expected[i].item;
    }
}

TEST(LayoutEditorPresenter, ANewLayoutHasNewIDsGapAndMarginEightAndNothingElse) {
    const CustomLayout first = newLayout("Untitled Layout", layoutPresets()[0].regions);
    const CustomLayout second = newLayout("Untitled Layout", layoutPresets()[0].regions);
    // Built twice from the same input, so any id taken from the preset instead of newly made would
    // show up as equal.
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first.zones[0].id, second.zones[0].id);
    for (const CustomLayout& layout : {first, second}) {
        EXPECT_EQ(layout.name, "Untitled Layout");
        EXPECT_EQ(rects(layout), (std::vector<Rect>{{0.1, 0.1, 0.55, 0.55}}));
        EXPECT_EQ(layout.gap, 8);
        EXPECT_EQ(layout.margin, 8);
        // No display is what the display picker shows as "Active".
        EXPECT_FALSE(layout.display);
        EXPECT_FALSE(layout.useForDrag);
    }
    const CustomLayout quarters = newLayout("Quarters", layoutPresets()[2].regions);
    // A set drops duplicates, so a size of four means that the four zones have four different ids.
    std::set<UUID> zoneIDs;
    for (const Zone& zone : quarters.zones)
        zoneIDs.insert(zone.id);
    EXPECT_EQ(zoneIDs.size(), 4u);
}

TEST(LayoutEditorPresenter, RestoringDefaultsCountsABuiltInPresentByIDOrByName) {
    const auto& builtIns = DefaultLayouts::all();
    // With an empty list everything is missing, and the result is the built-ins in their own
    // order.
    EXPECT_TRUE(canRestoreDefaultLayouts({}));
    EXPECT_EQ(names(withDefaultLayoutsRestored({})), names(builtIns));

    std::vector<CustomLayout> all = builtIns;
    EXPECT_FALSE(canRestoreDefaultLayouts(all));
    all[0].name = "My halves"; // renamed, still there by its id
    EXPECT_FALSE(canRestoreDefaultLayouts(all));

    // A user layout named "Quarters" stands for the built-in; the missing ones go at the end in
    // built-in order, after the user's own.
    const std::vector<CustomLayout> mine{named("Mine"), named("Quarters"), builtIns[4]};
    // Two of the six built-ins are present: "Quarters" by name and builtIns[4], "TwoThirdsColumn",
    // by id. The other four are appended, which makes seven layouts, and none of the three given
    // ones moves.
    EXPECT_TRUE(canRestoreDefaultLayouts(mine));
    EXPECT_EQ(names(withDefaultLayoutsRestored(mine)),
              (std::vector<std::string>{"Mine", "Quarters", "TwoThirdsColumn", "Halves", "ThirdsColumn",
                                        "ThirdsRow", "TwoThirdsRow"}));
    // One pass brings back all that is missing, so restoring a second time has nothing left to do.
    EXPECT_FALSE(canRestoreDefaultLayouts(withDefaultLayoutsRestored(mine)));
}

TEST(LayoutEditorPresenter, TheLayoutPickerStandsForIDsAndSelectsNothingForAGoneLayout) {
    const Localizer localizer;
    const std::vector<CustomLayout> layouts{named("Halves"), named(""), named("Halves")};
    const Picker<std::optional<UUID>> none = layoutPicker(layouts, std::nullopt, localizer);
    // Three layouts and the placeholder in front of them make four options.
    ASSERT_EQ(none.options.size(), 4u);
    EXPECT_EQ(none.options[0], (PickerOption<std::optional<UUID>>{"Select a layout", std::nullopt}));
    EXPECT_EQ(none.options[2].title, ""); // an empty name is an empty entry
    EXPECT_EQ(none.selected, 0u);
    // Two layouts of one name are told apart by id.
    EXPECT_EQ(layoutPicker(layouts, layouts[2].id, localizer).selected, 3u);
    // An unknown id selects nothing, whereas no id selects option 0. The caller can thus tell a
    // layout that went from one that was never chosen.
    EXPECT_EQ(layoutPicker(layouts, UUID::random(), localizer).selected, std::nullopt);
    EXPECT_EQ(layoutPicker({}, std::nullopt, localizer).options.size(), 1u);
}

TEST(LayoutEditorPresenter, TheDisplayPickerOffersDisconnectedOnlyForAStoredDisplayThatIsGone) {
    const Localizer localizer;
    const std::vector<DisplayInfo> displays{{"1", "Built-in", {}, {}, true}, {"2", "DELL", {}, {}, false}};
    using Options = std::vector<PickerOption<std::optional<std::string>>>;
    CustomLayout layout = named("Halves");

    Picker<std::optional<std::string>> picker = layoutDisplayPicker(layout, displays, localizer);
    // The options carry the value to store: none for "Active", otherwise the display's id. The
    // titles are for showing only.
    EXPECT_EQ(picker.options, (Options{{"Active", std::nullopt}, {"Built-in", "1"}, {"DELL", "2"}}));
    EXPECT_EQ(picker.selected, 0u);

    layout.display = "2";
    EXPECT_EQ(layoutDisplayPicker(layout, displays, localizer).selected, 2u);

    // No display has this id. The extra option keeps "9" as its value, so the stored choice can be
    // shown as selected instead of falling back to "Active".
    layout.display = "9";
    picker = layoutDisplayPicker(layout, displays, localizer);
    EXPECT_EQ(picker.options,
              (Options{{"Active", std::nullopt}, {"Disconnected", "9"}, {"Built-in", "1"}, {"DELL", "2"}}));
    EXPECT_EQ(picker.selected, 1u);
    // Even with no display connected, "Active" and the entry for the stored one remain.
    EXPECT_EQ(layoutDisplayPicker(layout, {}, localizer).options.size(), 2u);
}

TEST(LayoutEditorPresenter, ApplyingNeedsTrustIdlenessZonesAndWindows) {
    const CustomLayout halves = named("Halves");
    CustomLayout empty = halves;
    empty.zones.clear();
    // The arguments are trusted, busy, the layout, and whether there are windows to arrange. This
    // is the one combination that allows applying; each line below changes a single argument of
    // it.
    EXPECT_TRUE(canApplyLayout(true, false, halves, true));
    EXPECT_FALSE(canApplyLayout(false, false, halves, true));
    EXPECT_FALSE(canApplyLayout(true, true, halves, true));
    EXPECT_FALSE(canApplyLayout(true, false, empty, true));
    EXPECT_FALSE(canApplyLayout(true, false, halves, false));
}

TEST(LayoutEditorPresenter, SelectionKeepsAChoiceElseTakesTheFirstLayout) {
    const std::vector<CustomLayout> layouts{named("A"), named("B")};
    // Without a choice the first layout is taken, and with an empty list there is still no
    // selection. An existing choice is kept even when it is not the first.
    EXPECT_EQ(selectionOrFirst(std::nullopt, layouts), layouts[0].id);
    EXPECT_EQ(selectionOrFirst(layouts[1].id, layouts), layouts[1].id);
    EXPECT_EQ(selectionOrFirst(std::nullopt, {}), std::nullopt);
    // The result points into the list that was passed in, not to a copy, so it is valid only as
    // long as that list is unchanged. Null covers both an unknown id and no id.
    EXPECT_EQ(selectedLayout(layouts, layouts[1].id), &layouts[1]);
    EXPECT_EQ(selectedLayout(layouts, UUID::random()), nullptr);
    EXPECT_EQ(selectedLayout(layouts, std::nullopt), nullptr);
}

TEST(LayoutEditorPresenter, TheApplyActionIsNamedByTheUpperCaseIDAndTheName) {
    const Localizer localizer;
    CustomLayout layout = named("Quarters");
    // The id is given in lower case and expected in upper case. Shortcuts are stored under this
    // string, so its case must stay the same for the key to match.
    layout.id = *UUID::parse("6a0b6f3e-2d5c-4b9a-8e21-7c1d3f4a5b04");
    const ShortcutAction action = applyLayoutAction(layout, localizer);
    EXPECT_EQ(action.id, "layout.6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B04");
    EXPECT_EQ(action.title, "Apply Quarters");
}

TEST(LayoutEditorPresenter, ADropMovesTheDraggedLayoutsByIDBeforeTheRowUnderIt) {
    const std::vector<CustomLayout> layouts{named("A"), named("B"), named("C"), named("D")};
    // Turns a letter into the id of its layout by its distance from 'A', so 'C' gives layouts[2].
    const auto id = [&](char name) { return layouts[static_cast<std::size_t>(name - 'A')].id; };
    // A case names the dragged rows, the row they are dropped in front of (none means the end),
    // and the order that results. For D and A before C, taking them out leaves B, C; they go in
    // front of C as A, D, because the order of the drag does not count, and the result is B, A, D,
    // C.
    const struct {
        std::vector<char> moving;
        std::optional<char> before;
        std::vector<std::string> order;
    } cases[] = {
        {{'A'}, 'C', {"B", "A", "C", "D"}},
        {{'D'}, 'A', {"D", "A", "B", "C"}},
        {{'B'}, std::nullopt, {"A", "C", "D", "B"}},
        {{'B'}, 'B', {"A", "B", "C", "D"}},      // dropped where it is
        {{'B'}, 'C', {"A", "B", "C", "D"}},      // just below itself
        {{'B', 'C'}, 'C', {"A", "B", "C", "D"}}, // before one of the moving rows: before the next
        {{'D', 'A'}, 'C', {"B", "A", "D", "C"}}, // the moving rows keep their list order
        {{'C', 'D'}, 'D', {"A", "B", "C", "D"}}, // nothing after them: the end
    };
    // Where the target is itself being moved, the next row that stays takes its place: for B and C
    // before C that is D, so nothing changes.
    for (const auto& c : cases) {
        std::vector<UUID> moving;
        for (const char name : c.moving)
            moving.push_back(id(name));
        const std::optional<UUID> before = c.before ? std::optional<UUID>(id(*c.before)) : std::nullopt;
        // On a failure the message names the case by its first moving letter and its target, with
        // a dash for the end.
        EXPECT_EQ(names(movedLayouts(layouts, moving, before)), c.order)
            << c.moving.front() << " before " << (c.before ? *c.before : '-');
    }
    // A row that went meanwhile moves nothing; a target that went puts the rows at the end.
    EXPECT_EQ(names(movedLayouts(layouts, {UUID::random()}, id('A'))), names(layouts));
    EXPECT_EQ(names(movedLayouts(layouts, {id('A')}, UUID::random())),
              (std::vector<std::string>{"B", "C", "D", "A"}));
}

} // namespace
} // namespace quillmar
