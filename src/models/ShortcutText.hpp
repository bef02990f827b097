#pragma once

// A stored shortcut label ("⌃⌥←", "⇧⌘K") as this desktop writes key combinations ("Ctrl+Alt+Left",
// "Shift+Super+K"). Labels are stored in the glyph form so that settings files stay exchangeable; only
// what the user reads changes.

#include <string>
#include <string_view>

namespace quillmar {

std::string shortcutText(std::string_view label);

} // namespace quillmar
