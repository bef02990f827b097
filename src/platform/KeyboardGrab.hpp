#pragma once

// The whole keyboard for this program while the window switcher's panel is open, so that keys reach
// the switcher although its panel never takes the focus from the window the user is working in; and
// while the shortcut recorder is open, so that combinations other programs bind (the window manager's
// Ctrl+Alt+arrows, Alt+Tab) reach the recorder instead of acting.
//
// What an implementation must do:
// - grab: take the keyboard and deliver every key press to `onKey` on the main loop, never inline in
//   grab or release, until release() is called. The key code is in the stored code space of
//   HotKeys.hpp (the virtual key codes shortcuts are saved with: Return 36, keypad Enter 76, Tab 48,
//   Escape 53, Left 123, Right 124, Down 125, Up 126, …); the modifier flags are those held at the
//   press, in the event flag space of EventModifier (EventMonitors.hpp). Shift with Tab arrives as
//   Tab with the shift flag, however the keyboard names it (X11: ISO_Left_Tab is Tab). Key releases
//   and presses of modifier keys alone are not delivered; a key held down arrives again, flagged as a
//   repeat; each press carries the text its key types without modifiers, as KeyTranslator.hpp says;
// - `window` is `wholeScreen` (the switcher's grab) or a window of this program's own by the window
//   system's id (the recorder's sheet): that grab never outlives the window being shown, whoever takes
//   it from the screen, and a window not shown yet (its manager maps it a moment later) is waited for;
// - take the grab on the connection that holds the hot-key grabs, so that it succeeds while the
//   switcher's shortcut is still held down (X11: XGrabKeyboard on the event connection, on the root
//   window or on the given window, whose grab the server ends the moment that window stops being
//   viewable; when it answers AlreadyGrabbed because the hot key's passive grab is just ending, try
//   again on later loop turns for up to 200 ms, and NotViewable for up to 3 s, never sleeping on the
//   loop thread);
// - call `onLost` once, on the main loop, when the keyboard is taken away from this program or could
//   not be taken at all (X11: a FocusOut with mode NotifyGrab on the grab window, the grab window
//   unmapped, or the grab refused after the retries); after that no handler is called until the next
//   grab;
// - grab while a grab is held replaces the handlers (not the window); release is harmless when
//   nothing is held and calls neither handler.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quillmar {

struct KeyPress {
    std::uint32_t keyCode = 0;
    std::uint64_t modifierFlags = 0;
    bool isRepeat = false;
    std::optional<std::string> charactersIgnoringModifiers{};

    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

class KeyboardGrab {
public:
    virtual ~KeyboardGrab() = default;

    // The `window` of a grab that is for no window of ours in particular.
    static constexpr std::uint64_t wholeScreen = 0;

    virtual void grab(std::function<void(const KeyPress&)> onKey, std::function<void()> onLost,
                      std::uint64_t window) = 0;
    virtual void release() = 0;
};

} // namespace quillmar
