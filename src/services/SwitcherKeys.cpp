/*
 * Translates key presses into switcher commands and decides whether the shortcut's modifiers are
 * still down, keeping no state between calls. The controller acts on what command() returns. When
 * it starts tracking, it converts the stored shortcut mask with releaseModifiers() and asks held()
 * at once: false then means no tracking, while false on a later modifier change activates the
 * selection.
 */
#include "services/SwitcherKeys.hpp"

#include "models/Shortcut.hpp"
#include "platform/EventMonitors.hpp"

namespace quillmar::SwitcherKeys {
namespace {

using SwitcherLogic::Direction;

namespace Key {
inline constexpr std::uint32_t returnKey = 36;
inline constexpr std::uint32_t tab = 48;
inline constexpr std::uint32_t escape = 53;
inline constexpr std::uint32_t keypadEnter = 76;
inline constexpr std::uint32_t leftArrow = 123;
inline constexpr std::uint32_t rightArrow = 124;
inline constexpr std::uint32_t downArrow = 125;
inline constexpr std::uint32_t upArrow = 126;
} // namespace Key

// The modifier keys proper, without Caps Lock's state or the keypad and function markers.
constexpr std::uint64_t modifierKeys = 0x1F0000;

Command move(Direction direction) {
    return Command{Action::move, direction};
}

} // namespace

std::optional<Command> command(const KeyPress& key) {
    switch (key.keyCode) {
    case Key::returnKey:
    case Key::keypadEnter:
        return Command{Action::activate};
    case Key::tab:
        // Only the Shift bit is tested, so Tab still moves while the shortcut's other modifiers
        // are held down.
        return move((key.modifierFlags & EventModifier::shift) != 0 ? Direction::previous : Direction::next);
    case Key::escape:
        return Command{Action::dismiss};
    case Key::leftArrow:
        return move(Direction::left);
    case Key::rightArrow:
        return move(Direction::right);
    case Key::downArrow:
        return move(Direction::down);
    case Key::upArrow:
        return move(Direction::up);
    default:
        return std::nullopt;
    }
}

std::uint64_t releaseModifiers(std::uint32_t shortcutModifiers) {
    std::uint64_t flags = 0;
    if ((shortcutModifiers & ShortcutModifier::command) != 0)
        flags |= EventModifier::command;
    if ((shortcutModifiers & ShortcutModifier::option) != 0)
        flags |= EventModifier::option;
    if ((shortcutModifiers & ShortcutModifier::control) != 0)
        flags |= EventModifier::control;
    return flags;
}

// An empty set is never held, so a shortcut without tracked modifiers starts no tracking. With
// Command and Option in the set, letting go of either one already gives false.
bool held(std::uint64_t flags, std::uint64_t releaseSet) {
    return releaseSet != 0 && (flags & modifierKeys & releaseSet) == releaseSet;
}

} // namespace quillmar::SwitcherKeys
