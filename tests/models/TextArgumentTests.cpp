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

} // namespace
} // namespace quillmar
