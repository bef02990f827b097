/*
 * Checks the titles shown for the enum values and tint names, with and without a Localizer.
 * Without one, title gives the raw value for the six enums tested first, but names of its own for
 * DragModifier. With one, the English text serves as the key, so a key the table lacks shows up in
 * English.
 */
#include "models/Appearance.hpp"
#include "models/DragModifier.hpp"
#include "models/PreviewSize.hpp"
#include "models/SettingsSection.hpp"
#include "models/Snap.hpp"
#include "models/StackRevealMode.hpp"
#include "models/Tiling.hpp"
#include "models/Titles.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quillmar {
namespace {

// Translates a few keys and leaves the rest as they are, like a partial translation would.
class TableLocalizer : public Localizer {
public:
    std::string text(std::string_view key) const override {
        static const std::map<std::string, std::string, std::less<>> table{
            {"Tiling", "Kacheln"}, {"Accent", "Akzent"},          {"Mint", "Minze"},
            {"Blue", "Blau"},      {"Left Half", "Linke Hälfte"},
        };
        // The table's std::less<> lets find take the string_view as it is; a missing key is
        // returned unchanged.
        const auto found = table.find(key);
        return found != table.end() ? found->second : std::string(key);
    }
};

template <RawEnum E>
void expectTitlesAreRawValues() {
    // Walks allCases, so a value added to an enum is checked here without touching the test.
    for (E value : allCases<E>())
        EXPECT_EQ(title(value), rawValue(value));
}

TEST(Titles, WithoutTranslationsEveryTitleIsTheRawValue) {
    expectTitlesAreRawValues<Snap>();
    expectTitlesAreRawValues<Tiling>();
    expectTitlesAreRawValues<Appearance>();
    expectTitlesAreRawValues<StackRevealMode>();
    expectTitlesAreRawValues<PreviewSize>();
    expectTitlesAreRawValues<SettingsSection>();
}

TEST(Titles, ModifiersHaveThisDesktopsNames) {
    std::vector<std::string> titles;
    for (const DragModifier modifier : allCases<DragModifier>())
        titles.push_back(title(modifier));
    EXPECT_EQ(titles, (std::vector<std::string>{"None", "Alt", "Control", "Shift", "Super"}));
    // The raw values stay Option and Command although the titles read Alt and Super, so a title
    // cannot stand in for the raw value.
    EXPECT_EQ(rawValue(DragModifier::option), "Option");
    EXPECT_EQ(rawValue(DragModifier::command), "Command");
}

TEST(Titles, GoThroughTheLocalizer) {
    const TableLocalizer german;
    EXPECT_EQ(title(Snap::left, german), "Linke Hälfte");
    EXPECT_EQ(title(Snap::right, german), "Right Half");
    // The key is the raw value "Tiling", not the enumerator's name layouts.
    EXPECT_EQ(title(SettingsSection::layouts, german), "Kacheln");
    EXPECT_EQ(title(Tiling::grid, german), "Grid");
}

TEST(Titles, TintTitles) {
    struct Case {
        std::string_view tint;
        std::string english;
        std::string german;
    };
    // Matching is exact: "blue", " Mint", "Red" and the empty text fall back to Accent, which is
    // then translated. Purple is a known tint that only lacks a translation, so it keeps its name.
    const Case cases[] = {
        {"Blue", "Blue", "Blau"},       {"Mint", "Mint", "Minze"},     {"Purple", "Purple", "Purple"},
        {"Accent", "Accent", "Akzent"}, {"blue", "Accent", "Akzent"},  {"", "Accent", "Akzent"},
        {"Red", "Accent", "Akzent"},    {" Mint", "Accent", "Akzent"},
    };
    const TableLocalizer german;
    for (const auto& c : cases) {
        EXPECT_EQ(tintTitle(c.tint), c.english) << '"' << c.tint << '"';
        EXPECT_EQ(tintTitle(c.tint, german), c.german) << '"' << c.tint << '"';
    }
}

} // namespace
} // namespace quillmar
