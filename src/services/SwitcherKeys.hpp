#pragma once

// What a key does in the open window switcher, and which held modifiers keep it open. Pure.

#include "platform/KeyboardGrab.hpp"
#include "services/SwitcherLogic.hpp"

#include <cstdint>
#include <optional>

namespace quillmar::SwitcherKeys {

enum class Action { activate, move, dismiss };

struct Command {
    Action action = Action::activate;
    // For `move`.
    SwitcherLogic::Direction direction = SwitcherLogic::Direction::next;

    friend bool operator==(const Command&, const Command&) = default;
};

// Return and keypad Enter activate, Tab moves on (back with Shift), the arrows move through the grid,
// Escape closes; every other key does nothing.
std::optional<Command> command(const KeyPress& key);

// The event modifier flags whose release activates the selection, from a shortcut's stored modifier
// mask: Command, Option and Control. Shift is not tracked, so a Shift-only binding tracks nothing.
std::uint64_t releaseModifiers(std::uint32_t shortcutModifiers);

// Whether every flag of a non-empty set is held among `flags`.
bool held(std::uint64_t flags, std::uint64_t releaseSet);

} // namespace quillmar::SwitcherKeys
