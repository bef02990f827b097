#pragma once

// Key presses that reach one of this program's own windows, translated to the stored code space of
// HotKeys.hpp, so that a combination recorded from a press is the one the hot keys then register.
//
// What an implementation must do:
// - translate: answer the press's key in the stored code space (the code the hot keys grab for the same
//   physical key), the modifiers held in the event flag space of EventModifier (EventMonitors.hpp), and
//   the text the key produces without modifiers (none for a key that produces no text); answer none for
//   a key that has no stored code, the modifier keys alone among them;
// - X11: `keycode` and `state` are the X key code and modifier state of the press; the key's symbol is
//   the one without modifiers on the current keyboard map, Super is command and Alt is option, by the
//   server's modifier mapping.

#include <cstdint>
#include <optional>
#include <string>

namespace quillmar {

// A press as the window system delivered it.
struct NativeKeyEvent {
    std::uint32_t keycode = 0;
    std::uint32_t state = 0;
    bool isRepeat = false;
};

// A press in the stored code space.
struct KeyEventRecord {
    bool isRepeat = false;
    std::uint64_t modifierFlags = 0;
    std::uint32_t keyCode = 0;
    std::optional<std::string> charactersIgnoringModifiers{};

    friend bool operator==(const KeyEventRecord&, const KeyEventRecord&) = default;
};

class KeyTranslator {
public:
    virtual ~KeyTranslator() = default;
    virtual std::optional<KeyEventRecord> translate(const NativeKeyEvent& event) const = 0;
};

} // namespace quillmar
