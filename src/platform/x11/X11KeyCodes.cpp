/*
 * Translates stored virtual key codes to X keysyms and back through one table searched from either
 * side, and converts modifiers to X masks and X states to event flags with modifier bits the
 * caller supplies. Text for a keysym comes from reducing it to a Unicode code point and encoding
 * that as UTF-8. No function keeps state, so a caller whose modifier mapping changes just passes
 * the new bits.
 */
#include "platform/x11/X11KeyCodes.hpp"

#include "models/Shortcut.hpp"
#include "platform/EventMonitors.hpp"

#include <xcb/xcb.h>

#include <utility>

namespace quillmar {

namespace {

// Virtual key code → keysym. Letters and digits map to their lower-case symbols, the keypad to the
// keypad symbols (found on the keypad keys whatever NumLock's state).
constexpr std::pair<std::uint32_t, X11Keysym> table[] = {
    {0x00, 'a'},    {0x01, 's'},    {0x02, 'd'},    {0x03, 'f'},    {0x04, 'h'},    {0x05, 'g'},
    {0x06, 'z'},    {0x07, 'x'},    {0x08, 'c'},    {0x09, 'v'},    {0x0B, 'b'},    {0x0C, 'q'},
    {0x0D, 'w'},    {0x0E, 'e'},    {0x0F, 'r'},    {0x10, 'y'},    {0x11, 't'},    {0x12, '1'},
    {0x13, '2'},    {0x14, '3'},    {0x15, '4'},    {0x16, '6'},    {0x17, '5'},    {0x18, '='},
    {0x19, '9'},    {0x1A, '7'},    {0x1B, '-'},    {0x1C, '8'},    {0x1D, '0'},    {0x1E, ']'},
    {0x1F, 'o'},    {0x20, 'u'},    {0x21, '['},    {0x22, 'i'},    {0x23, 'p'},    {0x24, 0xFF0D},
    {0x25, 'l'},    {0x26, 'j'},    {0x27, '\''},   {0x28, 'k'},    {0x29, ';'},    {0x2A, '\\'},
    {0x2B, ','},    {0x2C, '/'},    {0x2D, 'n'},    {0x2E, 'm'},    {0x2F, '.'},    {0x30, 0xFF09},
    {0x31, ' '},    {0x32, '`'},    {0x33, 0xFF08}, {0x35, 0xFF1B}, {0x40, 0xFFCE}, {0x41, 0xFFAE},
    {0x43, 0xFFAA}, {0x45, 0xFFAB}, {0x47, 0xFF0B}, {0x4B, 0xFFAF}, {0x4C, 0xFF8D}, {0x4E, 0xFFAD},
    {0x4F, 0xFFCF}, {0x50, 0xFFD0}, {0x51, 0xFFBD}, {0x52, 0xFFB0}, {0x53, 0xFFB1}, {0x54, 0xFFB2},
    {0x55, 0xFFB3}, {0x56, 0xFFB4}, {0x57, 0xFFB5}, {0x58, 0xFFB6}, {0x59, 0xFFB7}, {0x5A, 0xFFD1},
    {0x5B, 0xFFB8}, {0x5C, 0xFFB9}, {0x60, 0xFFC2}, {0x61, 0xFFC3}, {0x62, 0xFFC4}, {0x63, 0xFFC0},
    {0x64, 0xFFC5}, {0x65, 0xFFC6}, {0x67, 0xFFC8}, {0x69, 0xFFCA}, {0x6A, 0xFFCD}, {0x6B, 0xFFCB},
    {0x6D, 0xFFC7}, {0x6F, 0xFFC9}, {0x71, 0xFFCC}, {0x72, 0xFF6A}, {0x73, 0xFF50}, {0x74, 0xFF55},
    {0x75, 0xFFFF}, {0x76, 0xFFC1}, {0x77, 0xFF57}, {0x78, 0xFFBF}, {0x79, 0xFF56}, {0x7A, 0xFFBE},
    {0x7B, 0xFF51}, {0x7C, 0xFF53}, {0x7D, 0xFF54}, {0x7E, 0xFF52}, {0x0A, 0xA7},
};

} // namespace

std::optional<X11Keysym> keysymForKeyCode(std::uint32_t keyCode) {
    // The table is not in order of code (0x0A stands last), so the search has to be linear.
    for (const auto& [code, keysym] : table)
        if (code == keyCode)
            return keysym;
    return std::nullopt;
}

// Only symbols in the table are found: 'a' gives code 0, while 'A' gives none. Because 0 is a real
// key code, callers must test whether a value is present, not whether it is nonzero.
std::optional<std::uint32_t> keyCodeForKeysym(X11Keysym keysym) {
    constexpr X11Keysym isoLeftTab = 0xFE20;
    // Folded into plain Tab before the search, so Shift with Tab gives code 0x30 like Tab alone.
    if (keysym == isoLeftTab)
        keysym = 0xFF09;
    for (const auto& [code, symbol] : table)
        if (symbol == keysym)
            return code;
    return std::nullopt;
}

namespace {

// Encodes one code point in one to four bytes: 0x41 stays 41, 0xA7 becomes C2 A7, 0x20AC becomes
// E2 82 AC and 0x1F600 becomes F0 9F 98 80. It checks nothing itself; textForKeysym keeps
// surrogates and values above 0x10FFFF away from it.
std::string utf8(std::uint32_t codePoint) {
    std::string text;
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return text;
}

} // namespace

// Latin-1 keysyms equal their code points, other Unicode keysyms carry theirs above 0x01000000,
// and keypad symbols lie 0xFF80 above their ASCII characters: 0xFFB5 less 0xFF80 is 0x35, "5". The
// control characters 0x7F to 0x9F are left out of both of the first two ranges.
std::optional<std::string> textForKeysym(X11Keysym keysym) {
    constexpr X11Keysym unicodeBase = 0x01000000;
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return utf8(keysym);
    // Surrogates are no characters.
    if (keysym >= unicodeBase + 0xA0 && keysym <= unicodeBase + 0x10FFFF &&
        !(keysym >= unicodeBase + 0xD800 && keysym <= unicodeBase + 0xDFFF))
        return utf8(keysym - unicodeBase);
    // The keypad's digits and operators: KP_Multiply 0xFFAA to KP_9 0xFFB9 type "*" to "9", KP_Equal "=".
    if (keysym >= 0xFFAA && keysym <= 0xFFB9)
        return utf8(keysym - 0xFF80);
    // Handled apart from the range above because 0xFFBA to 0xFFBC lie between and give no text.
    if (keysym == 0xFFBD)
        return std::string("=");
    return std::nullopt;
}

std::uint16_t modifierMaskFor(std::uint32_t modifiers, const X11ModifierBits& bits) {
    // Command and shift with the default bits give 0x40 | 0x01 = 0x41. CapsLock and NumLock are
    // never part of the result, and unknown modifier bits are ignored.
    std::uint16_t mask = 0;
    if (modifiers & ShortcutModifier::command)
        mask |= bits.super;
    if (modifiers & ShortcutModifier::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & ShortcutModifier::option)
        mask |= bits.alt;
    if (modifiers & ShortcutModifier::control)
        mask |= XCB_MOD_MASK_CONTROL;
    return mask;
}

std::uint64_t eventFlagsFor(std::uint16_t state, const X11ModifierBits& bits) {
    // The reverse direction, with CapsLock added. State 0x15 with the default bits gives shift and
    // control; its 0x10 is NumLock, which has no flag here, and pointer button bits are ignored
    // too.
    std::uint64_t flags = 0;
    if (state & XCB_MOD_MASK_SHIFT)
        flags |= EventModifier::shift;
    if (state & XCB_MOD_MASK_LOCK)
        flags |= EventModifier::capsLock;
    if (state & XCB_MOD_MASK_CONTROL)
        flags |= EventModifier::control;
    // A modifier whose bit is 0 can never match, so its flag stays clear.
    if (state & bits.alt)
        flags |= EventModifier::option;
    if (state & bits.super)
        flags |= EventModifier::command;
    return flags;
}

} // namespace quillmar
