/*
 * Compares the built-in layouts with a handwritten table of names, ids and zones, then tests the
 * lookup that reports which built-ins a given list lacks. Order matters throughout: all() is
 * matched to the table by index, and offeredIDs() and missing() are expected in the same sequence.
 * Since all() hands out one shared list, the tests copy from it before changing anything.
 */
#include "models/DefaultLayouts.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillmar {
namespace {

struct Expected {
    const char* name;
    const char* id;
    std::vector<Rect> zones;
};

// Kept at full double precision, since zone edges are compared without rounding.
const double third = 1.0 / 3.0;
const double twoThirds = 2.0 / 3.0;

const std::vector<Expected> table{
    {"Halves", "6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B03", {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}},
    {"Quarters",
     "6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B04",
     {{0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}},
    {"ThirdsColumn",
     "6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B01",
     {{0, 0, third, 1}, {third, 0, third, 1}, {twoThirds, 0, third, 1}}},
    {"ThirdsRow",
     "6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B02",
     {{0, 0, 1, third}, {0, third, 1, third}, {0, twoThirds, 1, third}}},
    {"TwoThirdsColumn",
     "6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B05",
     {{0, 0, twoThirds, 1}, {twoThirds, 0, third, 1}}},
    {"TwoThirdsRow",
     "6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B06",
     {{0, 0, 1, twoThirds}, {0, twoThirds, 1, third}}},
};

// Reduces layouts to their names, so one comparison covers both membership and order.
std::vector<std::string> names(const std::vector<CustomLayout>& layouts) {
    std::vector<std::string> result;
    for (const auto& layout : layouts)
        result.push_back(layout.name);
    return result;
}

TEST(DefaultLayouts, AllHoldsTheSixBuiltInsWithFixedIdsInListOrder) {
    const auto& layouts = DefaultLayouts::all();
    // This must stop the test on a mismatch, because the loop indexes both lists with the same i.
    // The zone count below is asserted for the same reason.
    ASSERT_EQ(layouts.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The expectations in this loop carry no message of their own, so the trace tells which
        // layout failed.
        SCOPED_TRACE(table[i].name);
        const auto& layout = layouts[i];
        EXPECT_EQ(layout.name, table[i].name);
        EXPECT_EQ(layout.id.uuidString(), table[i].id);
        EXPECT_EQ(layout.display, std::nullopt);
        EXPECT_EQ(layout.gap, 8);
        EXPECT_EQ(layout.margin, 8);
        EXPECT_EQ(layout.useForDrag, std::nullopt); // absent, not false
        ASSERT_EQ(layout.zones.size(), table[i].zones.size());
        for (std::size_t z = 0; z < layout.zones.size(); ++z)
            EXPECT_EQ(layout.zones[z].rect, table[i].zones[z]) << "zone " << z;
    }
}

TEST(DefaultLayouts, ZoneIdsAreDistinctAndStableWithinARun) {
    std::vector<UUID> ids;
    for (const auto& layout : DefaultLayouts::all())
        for (const auto& zone : layout.zones)
            ids.push_back(zone.id);
    // adjacent_find sees only neighbouring duplicates, so the ids of all 16 zones are sorted
    // first.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(DefaultLayouts::all()[0].zones[0].id, DefaultLayouts::all()[0].zones[0].id);
    // Equal addresses show that the list is not rebuilt per call, which is what keeps generated
    // zone ids stable.
    EXPECT_EQ(&DefaultLayouts::all(), &DefaultLayouts::all());
}

TEST(DefaultLayouts, OfferedIdsMarkEachBuiltInByName) {
    EXPECT_EQ(
        DefaultLayouts::offeredIDs(),
        (std::vector<std::string>{"layout.Halves", "layout.Quarters", "layout.ThirdsColumn",
                                  "layout.ThirdsRow", "layout.TwoThirdsColumn", "layout.TwoThirdsRow"}));
    EXPECT_EQ(DefaultLayouts::restoredBuiltInsMarker, "layouts.restoredBuiltIns");
}

TEST(DefaultLayouts, MissingFindsBuiltInsByIdOrExactName) {
    EXPECT_EQ(DefaultLayouts::missing({}), DefaultLayouts::all());

    // Reversing the list shows that the position of a layout has no influence on whether it is
    // found.
    auto shuffled = DefaultLayouts::all();
    std::reverse(shuffled.begin(), shuffled.end());
    EXPECT_TRUE(DefaultLayouts::missing(shuffled).empty());

    // A user layout named "Quarters" hides that built-in; a renamed "Halves" is still found by id.
    auto renamedHalves = DefaultLayouts::all()[0];
    renamedHalves.name = "My Halves";
    // make() assigns a new id, so this layout can match only by name. It has no zones, which shows
    // that content is not compared.
    auto userQuarters = CustomLayout::make("Quarters", std::nullopt, {}, 0, 0);
    EXPECT_EQ(names(DefaultLayouts::missing({userQuarters, renamedHalves})),
              (std::vector<std::string>{"ThirdsColumn", "ThirdsRow", "TwoThirdsColumn", "TwoThirdsRow"}));

    // Names compare case-sensitively, and what comes back is the complete built-in.
    auto lowerHalves = CustomLayout::make("halves", std::nullopt, {}, 0, 0);
    const auto result = DefaultLayouts::missing({lowerHalves});
    // The lower-case name matches nothing and the id is new, so all six built-ins come back.
    ASSERT_EQ(result.size(), 6u);
    EXPECT_EQ(result[0], DefaultLayouts::all()[0]);
}

} // namespace
} // namespace quillmar
