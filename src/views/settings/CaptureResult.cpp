/*
 * Turns a key event into a recorder outcome and a key code into its label text. capture() drops
 * repeats, reduces the flags to four modifiers, settles the cancel and invalid cases, and only
 * then builds the Shortcut, with keyName() supplying the end of its label. The Escape test has to
 * come before the modifier test, which would report a bare Escape as invalid.
 */
#include "views/settings/CaptureResult.hpp"

#include "platform/EventMonitors.hpp"

#include <QString>

#include <array>
#include <utility>

namespace quillmar {

namespace {

// Ties an event's flag bit to the shortcut's own mask bit and the label's glyph, so event flags
// are translated rather than copied.
struct Modifier {
    std::uint64_t flag;
    const char* glyph;
    std::uint32_t mask;
};

// In label order.
constexpr std::array<Modifier, 4> modifiers{{
    {EventModifier::control, "⌃", ShortcutModifier::control},
    {EventModifier::option, "⌥", ShortcutModifier::option},
    {EventModifier::shift, "⇧", ShortcutModifier::shift},
    {EventModifier::command, "⌘", ShortcutModifier::command},
}};

constexpr std::pair<std::uint32_t, const char*> keyNames[] = {
    {123, "←"},       {124, "→"},         {126, "↑"},    {125, "↓"},  {51, "⌫"},     {117, "⌦"},
    {36, "↩"},        {48, "⇥"},          {49, "Space"}, {53, "Esc"}, {115, "Home"}, {119, "End"},
    {116, "Page Up"}, {121, "Page Down"}, {122, "F1"},   {120, "F2"}, {99, "F3"},    {118, "F4"},
    {96, "F5"},       {97, "F6"},         {98, "F7"},    {100, "F8"}, {101, "F9"},   {109, "F10"},
    {103, "F11"},     {111, "F12"},
};

constexpr std::uint32_t escapeKey = 53;

} // namespace

std::string keyName(std::uint32_t keyCode, const std::optional<std::string>& characters) {
    for (const auto& [code, name] : keyNames)
        if (code == keyCode)
            return name;
    if (characters)
        return QString::fromStdString(*characters).toUpper().toStdString();
    return "Key " + std::to_string(keyCode);
}

std::optional<CaptureResult> capture(const KeyEventRecord& event) {
    if (event.isRepeat)
        return std::nullopt;
    // Other flag bits are dropped here, so they cannot keep a bare Escape from cancelling.
    const std::uint64_t held = event.modifierFlags & (EventModifier::shift | EventModifier::control |
                                                      EventModifier::option | EventModifier::command);
    if (held == 0 && event.keyCode == escapeKey)
        return CaptureResult{CaptureResult::Kind::cancel};
    // Shift does not count: Shift with Escape passes the test above, since held is not zero, and
    // ends here as invalid.
    if ((held & (EventModifier::control | EventModifier::option | EventModifier::command)) == 0)
        return CaptureResult{CaptureResult::Kind::invalid};
    Shortcut shortcut{event.keyCode, 0, {}};
    // The table fixes the glyph order: Shift and Control with "k" give "⌃⇧K".
    for (const Modifier& modifier : modifiers)
        if (held & modifier.flag) {
            shortcut.modifiers |= modifier.mask;
            shortcut.label += modifier.glyph;
        }
    shortcut.label += keyName(event.keyCode, event.charactersIgnoringModifiers);
    return CaptureResult{CaptureResult::Kind::shortcut, std::move(shortcut)};
}

} // namespace quillmar
