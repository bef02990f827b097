#pragma once

// Global hot keys as passive key grabs on the root window. Each combination is grabbed four times,
// with and without CapsLock and NumLock, so that the lock keys' state does not swallow it. A grab that
// another client holds fails with that client's claim (BadAccess); the combination then stays ours in
// none of its variants. When the keyboard mapping changes, every combination is looked up again and
// grabbed anew.

#include "platform/KeyboardGrab.hpp"
#include "platform/x11/X11Connection.hpp"
#include "platform/x11/X11KeyCodes.hpp"

#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>

namespace quillmar {

class X11HotKeyGrabs {
public:
    // The X error code a grab answers when the key has no key code on this keyboard.
    static constexpr int noSuchKey = XCB_VALUE;

    // `connection` must be the one whose events are read: key presses reach the grabbing client.
    explicit X11HotKeyGrabs(X11Connection& connection);
    ~X11HotKeyGrabs();

    X11HotKeyGrabs(const X11HotKeyGrabs&) = delete;
    X11HotKeyGrabs& operator=(const X11HotKeyGrabs&) = delete;

    // 0 when all four variants are ours; otherwise the X error code, and nothing stays grabbed.
    int grab(std::uint64_t ref, std::uint32_t keyCode, std::uint32_t modifiers);
    void ungrab(std::uint64_t ref);

    // The registration a key press belongs to.
    std::optional<std::uint64_t> match(const xcb_key_press_event_t& event) const;

    // A key press in the stored code space with its event modifier flags and the text its key types;
    // none for a key that has no stored code (the modifier keys alone among them). Whether it repeats
    // is the caller's to tell.
    std::optional<KeyPress> keyPress(const xcb_key_press_event_t& event) const;

    // An X key's stored code, with the symbol of the key that gave it; none for a key without one.
    struct StoredKey {
        std::uint32_t keyCode = 0;
        X11Keysym keysym = 0;
    };
    std::optional<StoredKey> storedKey(xcb_keycode_t key) const;
    // The event modifier flags of an X key or button state, by this server's modifier mapping.
    std::uint64_t eventFlags(std::uint16_t state) const { return eventFlagsFor(state, bits_); }

    // After a MappingNotify for the keyboard or the modifiers.
    void mappingChanged(xcb_mapping_notify_event_t* event);

private:
    struct Binding {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        xcb_keycode_t key = 0;
        std::uint16_t mask = 0;
        bool active = false;
    };

    // The combination's mask is grabbed once with each of these added: the lock keys' states.
    std::array<std::uint16_t, 4> lockVariants() const;
    // The key code that produces the stored code's symbol on this keyboard now.
    std::optional<xcb_keycode_t> keyFor(std::uint32_t keyCode) const;
    int grabVariants(Binding& binding);
    void ungrabVariants(const Binding& binding);
    bool sharedByAnother(std::uint64_t ref, const Binding& binding) const;
    void readModifierBits();

    X11Connection& connection_;
    xcb_key_symbols_t* symbols_ = nullptr;
    X11ModifierBits bits_;
    std::map<std::uint64_t, Binding> bindings_;
};

} // namespace quillmar
