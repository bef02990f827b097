/*
 * Checks how texts are put into patterns: withText fills one mark with a single argument, while
 * withTexts fills several in order or by a position such as %2$@. Each table row goes through the
 * function on its own, with the pattern printed if the result differs.
 */
#include "models/TextArgument.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

TEST(TextArgument, FillsTheMarkOnceAndLeavesTheArgumentUnread) {
    const struct {
        std::string_view pattern, argument, text;
    } cases[] = {
        {"This shortcut is already assigned to %@.", "Open Quillmar Settings",
         "This shortcut is already assigned to Open Quillmar Settings."},
        {"Export failed: %@", "Permission denied", "Export failed: Permission denied"},
        {"„%1$@“ wiederherstellen", "Büro", "„Büro“ wiederherstellen"},
        {"Restore %@", "100% %@ %%", "Restore 100% %@ %%"}, // a name with marks stays as it is
        {"50%% of %@", "x", "50% of x"},
        {"no mark % here", "x", "no mark % here"},
        {"trailing %", "x", "trailing %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withText(c.pattern, c.argument), c.text) << c.pattern;
}

TEST(TextArgument, FillsSeveralTextsInOrderOrByPosition) {
    const struct {
        std::string_view pattern, text;
    } cases[] = {
        {"Version %@ (%@)", "Version 1.2 (34)"},
        {"%2$@ · %1$@", "34 · 1.2"},
        {"%@ %@ %@", "1.2 34 %@"}, // a mark without an argument stays
        {"%3$@", "%3$@"},
    };
    // Each pattern gets the same two texts, so "%2$@ · %1$@" takes "34" first, while "%3$@" asks
    // for a third that is not there and stays.
    for (const auto& c : cases)
        EXPECT_EQ(withTexts(c.pattern, {"1.2", "34"}), c.text) << c.pattern;
    EXPECT_EQ(withTexts("%@ %@", {"%@", "x"}), "%@ x"); // an argument is never read for marks
}

} // namespace
} // namespace quillmar
