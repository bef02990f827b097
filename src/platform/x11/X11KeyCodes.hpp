#pragma once

// Translation from the stored shortcut code space (virtual key codes of a US keyboard layout and the
// modifier bits command 0x100, shift 0x200, option 0x800, control 0x1000) to X keysyms and modifier
// masks. Keys are matched by the symbol they produce, so a shortcut saved as "option-command-left
// arrow" means the Left key on any X keyboard.

#include <cstdint>
#include <optional>
#include <string>

namespace quillmar {

using X11Keysym = std::uint32_t;

// The keysym of a virtual key code; none for codes without one (modifier keys, unknown codes).
std::optional<X11Keysym> keysymForKeyCode(std::uint32_t keyCode);

// The virtual key code of a keysym; none for symbols without one (modifier keys among them). Shift with
// Tab is ISO_Left_Tab on most keyboards: it is Tab.
std::optional<std::uint32_t> keyCodeForKeysym(X11Keysym keysym);

// The text a key symbol types, in UTF-8: Latin-1 and Unicode symbols and the keypad's characters; none
// for symbols that type nothing (function, cursor and modifier keys).
std::optional<std::string> textForKeysym(X11Keysym keysym);

// Which X modifier bit each logical modifier is bound to on this server.
struct X11ModifierBits {
    std::uint16_t alt = 0x08;     // Mod1
    std::uint16_t super = 0x40;   // Mod4
    std::uint16_t numLock = 0x10; // Mod2

    friend bool operator==(const X11ModifierBits&, const X11ModifierBits&) = default;
};

std::uint16_t modifierMaskFor(std::uint32_t modifiers, const X11ModifierBits& bits);

// The event modifier flags (EventModifier) of an X key or button state.
std::uint64_t eventFlagsFor(std::uint16_t state, const X11ModifierBits& bits);

} // namespace quillmar
