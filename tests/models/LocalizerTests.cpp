/*
 * Checks how a key with %lld placeholders and a list of counts becomes a sentence. The base class
 * supplies English wording. A subclass overrides text() for the wording and pluralForm() for the
 * choice of form, and counted() combines both with the numbers.
 */
#include "models/Localizer.hpp"

#include <gtest/gtest.h>

#include <map>

namespace quillmar {
namespace {

// Counts fill the placeholders from left to right, and each noun follows its own number: {3, 1}
// gives "3 saved windows" but "1 display". Zero takes the plural, and "Zone %lld" has no noun to
// change.
TEST(Localizer, EnglishCountsSayOneThingInTheSingular) {
    const Localizer english;
    const struct {
        const char* key;
        std::initializer_list<std::int64_t> counts;
        const char* text;
    } cases[] = {
        {"%lld windows", {1}, "1 window"},
        {"%lld windows", {2}, "2 windows"},
        {"%lld windows", {0}, "0 windows"},
        {"%lld windows placed.", {1}, "1 window placed."},
        {"%lld windows aligned in the stack.", {1}, "1 window aligned in the stack."},
        {"Changed %lld windows. %lld of %lld reached the requested frame.",
         {1, 0, 1},
         "Changed 1 window. 0 of 1 reached the requested frame."},
        {"Changed %lld windows. %lld of %lld reached the requested frame.",
         {2, 1, 3},
         "Changed 2 windows. 1 of 3 reached the requested frame."},
        {"%lld saved windows · %lld displays", {1, 1}, "1 saved window · 1 display"},
        {"%lld saved windows · %lld displays", {3, 1}, "3 saved windows · 1 display"},
        {" Skipped %lld unmatched.", {1}, " Skipped 1 unmatched."},
        {"Zone %lld", {1}, "Zone 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(english.counted(c.key, c.counts), c.text) << c.key;
    EXPECT_EQ(english.text("Window placed."), "Window placed.");
}

// A translation gives its own forms and its own rule; the key stays the English text.
TEST(Localizer, ATranslationChoosesByItsOwnRule) {
    struct Czech final : Localizer {
        std::string text(std::string_view key) const override {
            static const std::map<std::string_view, std::string_view> table{
                {"%lld windows", "%lld %{okno|okna|oken}"}};
            const auto found = table.find(key);
            // A key without a translation comes back unchanged, which leaves the English text.
            return found == table.end() ? std::string(key) : std::string(found->second);
        }
        std::size_t pluralForm(std::int64_t n) const override {
            // The result is an index into the forms between the braces: 1 selects okno, 3 selects
            // okna, and 5 selects oken. Zero also gets the last form.
            return n == 1 ? 0 : n >= 2 && n <= 4 ? 1 : 2;
        }
    };
    const Czech czech;
    EXPECT_EQ(czech.counted("%lld windows", {1}), "1 okno");
    EXPECT_EQ(czech.counted("%lld windows", {3}), "3 okna");
    EXPECT_EQ(czech.counted("%lld windows", {5}), "5 oken");
}

} // namespace
} // namespace quillmar
