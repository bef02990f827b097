/*
 * Checks withNumbers, which puts integers into a pattern and picks word forms to go with them. A
 * choice such as %{window|windows} takes the form at the index the PluralRule returns for its
 * number.
 */
#include "models/TextFormat.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

TEST(WithNumbers, FillsInOrderOrByPosition) {
    EXPECT_EQ(withNumbers("Changed %lld windows. %lld of %lld reached the requested frame.", {2, 1, 3}),
              "Changed 2 windows. 1 of 3 reached the requested frame.");
    EXPECT_EQ(withNumbers("%3$lld von %2$lld, %1$lld", {1, 2, 3}), "3 von 2, 1");
    EXPECT_EQ(withNumbers(" %lld skipped.", {-4}), " -4 skipped.");
    // Here %d and the lone % at the end come out unchanged, while %% becomes one %.
    EXPECT_EQ(withNumbers("100%% of %d and %lld%", {7}), "100% of %d and 7%");
    // A %lld that has no number left comes out empty; an unfilled %@ in withTexts stays instead.
    EXPECT_EQ(withNumbers("%lld and %lld", {1}), "1 and ");
}

TEST(WithNumbers, AChoiceTakesTheFormItsNumberAsks) {
    // Three forms, as in languages that say one, a few and many apart.
    const PluralRule threeForms = [](std::int64_t n) -> std::size_t { return n == 1 ? 0 : n < 5 ? 1 : 2; };
    // Without a position, a choice follows the number printed last before it, or the first number
    // if none was.
    const struct {
        const char* pattern;
        std::initializer_list<std::int64_t> numbers;
        PluralRule rule;
        const char* text;
    } cases[] = {
        {"%lld %{window|windows}", {1}, englishPluralForm, "1 window"},
        {"%lld %{window|windows}", {0}, englishPluralForm, "0 windows"},
        {"%lld %{window|windows}", {-1}, englishPluralForm, "-1 windows"},
        {"Changed %lld %{window|windows}. %lld of %lld",
         {1, 0, 1},
         englishPluralForm,
         "Changed 1 window. 0 of 1"},
        {"%lld %{a|b} · %lld %{c|d}", {2, 1}, englishPluralForm, "2 b · 1 c"},
        {"%{a|b} first: %lld", {1}, englishPluralForm, "a first: 1"},
        {"%2${a|b}, %1$lld, %2$lld", {1, 3}, englishPluralForm, "b, 1, 3"},
        {"%lld %{okno|okna|oken}", {3}, threeForms, "3 okna"},
        {"%lld %{okno|okna|oken}", {7}, threeForms, "7 oken"},
        {"%lld %{one|other}", {7}, threeForms, "7 other"},
        {"%{a|b} without a number", {}, englishPluralForm, "b without a number"},
        {"%lld %{unclosed", {1}, englishPluralForm, "1 %{unclosed"},
        {"%lld %{}", {1}, englishPluralForm, "1 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withNumbers(c.pattern, c.numbers, c.rule), c.text) << c.pattern;
}

} // namespace
} // namespace quillmar
