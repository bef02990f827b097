/*
 * Checks that shortcut labels made of symbols are turned into words joined by plus signs, with the
 * modifiers kept in the order they stand.
 */
#include "models/ShortcutText.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quillmar {
namespace {

TEST(ShortcutText, LabelsAsThisDesktopWritesThem) {
    // Text after the modifiers is translated when it is a single known symbol; otherwise it stays
    // as it is, as in "⌘←→". With modifiers alone no plus sign trails.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"⌃⌥←", "Ctrl+Alt+Left"},
        {"⌥⇥", "Alt+Tab"},
        {"⇧⌘K", "Shift+Super+K"},
        {"⌃Esc", "Ctrl+Esc"},
        {"⌃⌥↩", "Ctrl+Alt+Return"},
        {"⌘⌫", "Super+Backspace"},
        {"⌘⌦", "Super+Delete"},
        {"⌃⌥→", "Ctrl+Alt+Right"},
        {"⌃⌥↑", "Ctrl+Alt+Up"},
        {"⌃⌥↓", "Ctrl+Alt+Down"},
        {"⌘F5", "Super+F5"},
        {"⌃⌥,", "Ctrl+Alt+,"},
        {"⌃⌥", "Ctrl+Alt"},
        {"⌘Key 114", "Super+Key 114"},
        {"", ""},
        {"Page Up", "Page Up"},
        {"⌃⌥⇧⌘Space", "Ctrl+Alt+Shift+Super+Space"},
        {"⌘←→", "Super+←→"},
    };
    for (const auto& [label, text] : cases)
        EXPECT_EQ(shortcutText(label), text) << label;
}

} // namespace
} // namespace quillmar
