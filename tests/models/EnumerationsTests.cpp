/*
 * Guards the string form, order and stepping of the enumerations, along with the rectangles and
 * icons attached to two of them. The templates walk allCases, turn each value into its raw string
 * and read it back, so the same checks serve every type. Exact lists pin the spelling, and
 * separate cases cover rejected input and values outside an enumeration.
 */
#include "models/Appearance.hpp"
#include "models/DragModifier.hpp"
#include "models/PreviewSize.hpp"
#include "models/SettingsSection.hpp"
#include "models/Snap.hpp"
#include "models/StackRevealMode.hpp"
#include "models/Tiling.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace quillmar {
namespace {

template <RawEnum E>
std::vector<std::string_view> rawValuesInCaseOrder() {
    std::vector<std::string_view> raws;
    for (E value : allCases<E>())
        raws.push_back(rawValue(value));
    return raws;
}

// The round trip also requires distinct raw strings within a type: if two cases shared one,
// fromRawValue could return only one of them and the other would fail.
template <RawEnum E>
void expectRoundTrip() {
    for (E value : allCases<E>())
        EXPECT_EQ(fromRawValue<E>(rawValue(value)), value) << rawValue(value);
}

// The raw strings are the stored form: a typo here would lose users' settings.
TEST(Enumerations, RawValuesInCaseOrder) {
    using V = std::vector<std::string_view>;
    // Comparing the whole vector catches a misspelled, missing, added or reordered case. The
    // parentheses around V{...} keep its commas from being read as separators between macro
    // arguments.
    EXPECT_EQ(
        rawValuesInCaseOrder<Snap>(),
        (V{"Left Half", "Right Half", "Top Half", "Bottom Half", "Top Left", "Top Right", "Bottom Left",
           "Bottom Right", "Left Third", "Center Third", "Right Third", "Left Two Thirds", "Right Two Thirds",
           "Top Third", "Middle Third", "Bottom Third", "Maximize", "Center", "Restore"}));
    EXPECT_EQ(rawValuesInCaseOrder<Tiling>(),
              (V{"Grid", "Columns", "Rows", "Main and Stack", "Master and Grid", "Monocle", "Manual"}));
    EXPECT_EQ(rawValuesInCaseOrder<DragModifier>(), (V{"None", "Option", "Control", "Shift", "Command"}));
    EXPECT_EQ(rawValuesInCaseOrder<Appearance>(), (V{"System", "Light", "Dark"}));
    EXPECT_EQ(rawValuesInCaseOrder<StackRevealMode>(), (V{"Automatic", "Title bars", "Left edges"}));
    EXPECT_EQ(rawValuesInCaseOrder<PreviewSize>(), (V{"Small", "Medium", "Large"}));
    EXPECT_EQ(rawValuesInCaseOrder<SettingsSection>(),
              (V{"General", "Snapping", "Tiling", "Layout Editor", "Shortcuts", "Applications",
                 "Window Groups", "Workspaces", "Appearance", "About"}));

    // The string lists do not show which enumerator owns which string, so a few ends are tied to
    // their enumerators here.
    EXPECT_EQ(allCases<Snap>().back(), Snap::restore);
    EXPECT_EQ(allCases<Tiling>().back(), Tiling::manual);
    EXPECT_EQ(allCases<StackRevealMode>().front(), StackRevealMode::automatic);
}

TEST(Enumerations, EveryCaseReadsBackFromItsRawValue) {
    expectRoundTrip<Snap>();
    expectRoundTrip<Tiling>();
    expectRoundTrip<DragModifier>();
    expectRoundTrip<Appearance>();
    expectRoundTrip<StackRevealMode>();
    expectRoundTrip<PreviewSize>();
    expectRoundTrip<SettingsSection>();
}

TEST(Enumerations, ParsingIsExact) {
    EXPECT_EQ(fromRawValue<Snap>("Left Half"), Snap::left);
    EXPECT_EQ(fromRawValue<Snap>("Right Two Thirds"), Snap::rightTwo);
    EXPECT_EQ(fromRawValue<Tiling>("Main and Stack"), Tiling::mainStack);

    // Parsing neither trims spaces nor ignores letter case, and it does not accept the
    // enumerator's own name, such as "left".
    for (std::string_view text :
         {"left half", "Left half", " Left Half", "Left Half ", "", "left", "LeftHalf"})
        EXPECT_EQ(fromRawValue<Snap>(text), std::nullopt) << '"' << text << '"';
    EXPECT_EQ(fromRawValue<StackRevealMode>("auto"), std::nullopt);
    EXPECT_EQ(fromRawValue<StackRevealMode>("Auto"), std::nullopt);
    EXPECT_EQ(fromRawValue<SettingsSection>("Layouts"), std::nullopt);
    // Here the enumerator and its raw string differ: layouts is stored as "Tiling", while
    // "Layouts" is not a valid value.
    EXPECT_EQ(fromRawValue<SettingsSection>("Tiling"), SettingsSection::layouts);
    EXPECT_EQ(fromRawValue<Tiling>("Main And Stack"), std::nullopt);
    // The explicit length of 5 includes the NUL. Without it the view would end after "Grid" and
    // parse successfully.
    EXPECT_EQ(fromRawValue<Tiling>(std::string_view("Grid\0", 5)), std::nullopt);
}

TEST(Enumerations, SteppingWrapsAround) {
    EXPECT_EQ(nextCase(Tiling::manual), Tiling::grid);
    EXPECT_EQ(previousCase(Tiling::grid), Tiling::manual);
    EXPECT_EQ(nextCase(Tiling::grid), Tiling::columns);
    EXPECT_EQ(previousCase(Tiling::monocle), Tiling::masterGrid);
    EXPECT_EQ(nextCase(Appearance::dark), Appearance::system);

    // A value forced outside the enumeration stays well defined.
    const auto stray = static_cast<Tiling>(99);
    // 99 belongs to no case, so its raw string is empty. Stepping forward from it starts at the
    // first case, and stepping back starts at the last.
    EXPECT_EQ(rawValue(stray), "");
    EXPECT_EQ(nextCase(stray), Tiling::grid);
    EXPECT_EQ(previousCase(stray), Tiling::manual);
}

// Coordinates are fractions with y growing downward: the top half starts at 0 and the bottom half
// at 0.5. The right two thirds start at one third, so they overlap the left two thirds in the
// middle column.
TEST(SnapTest, UnitRectangles) {
    const double third = 1.0 / 3.0;
    const double twoThirds = 2.0 / 3.0;
    struct Case {
        Snap snap;
        Rect rect;
    };
    const Case cases[] = {
        {Snap::left, Rect(0, 0, 0.5, 1)},
        {Snap::right, Rect(0.5, 0, 0.5, 1)},
        {Snap::top, Rect(0, 0, 1, 0.5)},
        {Snap::bottom, Rect(0, 0.5, 1, 0.5)},
        {Snap::topLeft, Rect(0, 0, 0.5, 0.5)},
        {Snap::topRight, Rect(0.5, 0, 0.5, 0.5)},
        {Snap::bottomLeft, Rect(0, 0.5, 0.5, 0.5)},
        {Snap::bottomRight, Rect(0.5, 0.5, 0.5, 0.5)},
        {Snap::leftThird, Rect(0, 0, third, 1)},
        {Snap::centerThird, Rect(third, 0, third, 1)},
        {Snap::rightThird, Rect(twoThirds, 0, third, 1)},
        {Snap::leftTwo, Rect(0, 0, twoThirds, 1)},
        {Snap::rightTwo, Rect(third, 0, twoThirds, 1)},
        {Snap::topThird, Rect(0, 0, 1, third)},
        {Snap::middleThird, Rect(0, third, 1, third)},
        {Snap::bottomThird, Rect(0, twoThirds, 1, third)},
        {Snap::maximize, Rect(0, 0, 1, 1)},
    };
    // unitRect returns an optional. Comparing it directly with a Rect makes an empty result fail
    // the expectation instead of being dereferenced.
    for (const auto& c : cases)
        EXPECT_EQ(unitRect(c.snap), c.rect) << rawValue(c.snap);

    // These two have no fixed fraction of the display, so callers must handle an empty result.
    EXPECT_EQ(unitRect(Snap::center), std::nullopt);
    EXPECT_EQ(unitRect(Snap::restore), std::nullopt);
    // Confirms that the divisions yield exactly the doubles written as these decimals.
    EXPECT_EQ(third, 0.3333333333333333);
    EXPECT_EQ(twoThirds, 0.6666666666666666);
}

// The strings are SF Symbols names, so they must match the system's spelling exactly. Four of the
// ten sections are pinned.
TEST(SettingsSectionTest, Icons) {
    EXPECT_EQ(icon(SettingsSection::general), "gear");
    EXPECT_EQ(icon(SettingsSection::layouts), "square.grid.2x2");
    EXPECT_EQ(icon(SettingsSection::appearance), "circle.lefthalf.filled");
    EXPECT_EQ(icon(SettingsSection::about), "info.circle");
}

} // namespace
} // namespace quillmar
