/*
 * Rewrites a glyph label as key names joined by "+", peeling modifiers off the front and then
 * naming the rest. "⌃⌥←" becomes "Ctrl+", then "Ctrl+Alt+", and a pass without a match leaves "←"
 * for "Left". Modifiers keep the label's order.
 */
#include "models/ShortcutText.hpp"

#include <array>
#include <utility>

namespace quillmar {

namespace {

using Names = std::pair<std::string_view, std::string_view>;

constexpr std::array<Names, 4> modifierNames{{{"⌃", "Ctrl"}, {"⌥", "Alt"}, {"⇧", "Shift"}, {"⌘", "Super"}}};

constexpr std::array<Names, 8> keyNames{{{"←", "Left"},
                                         {"→", "Right"},
                                         {"↑", "Up"},
                                         {"↓", "Down"},
                                         {"⌫", "Backspace"},
                                         {"⌦", "Delete"},
                                         {"↩", "Return"},
                                         {"⇥", "Tab"}}};

} // namespace

std::string shortcutText(std::string_view label) {
    std::string text;
    // The modifiers lead the label; what follows the last of them is the key.
    for (bool found = true; found && !label.empty();) {
        found = false;
        for (const auto& [glyph, name] : modifierNames)
            if (label.starts_with(glyph)) {
                text.append(name).append("+");
                // The size is in bytes, as a glyph takes several in UTF-8.
                label.remove_prefix(glyph.size());
                found = true;
                break;
            }
    }
    if (label.empty()) {
        // Modifiers alone leave a trailing "+", so "⌃⌥" gives "Ctrl+Alt"; an empty label has
        // nothing to pop.
        if (!text.empty())
            text.pop_back();
        return text;
    }
    for (const auto& [glyph, name] : keyNames)
        if (label == glyph)
            return text.append(name);
    // A key without a table entry, such as "K", is kept as it stands.
    return text.append(label);
}

} // namespace quillmar
