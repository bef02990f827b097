/*
 * Keeps a table of registered combinations in step with the key grabs held on the root window, and
 * translates key events back into registrations or stored key codes. A registration is given as a
 * stored key code and modifiers; the key symbol table and the server's modifier mapping turn these
 * into an X key and mask. Those two depend on the keyboard mapping, so grabs made under one
 * mapping must be released before either is read anew. Grabbing waits for the server's verdict,
 * while releasing is just queued and flushed.
 */
#include "platform/x11/X11HotKeyGrabs.hpp"

#include "platform/x11/X11Replies.hpp"

#include <array>

namespace quillmar {

namespace {

constexpr X11Keysym numLockKeysym = 0xFF7F;
constexpr std::array<X11Keysym, 2> altKeysyms = {0xFFE9, 0xFFEA};   // Alt_L, Alt_R
constexpr std::array<X11Keysym, 2> superKeysyms = {0xFFEB, 0xFFEC}; // Super_L, Super_R
// Key and button state bits that say nothing about the combination.
constexpr std::uint16_t lockMask = XCB_MOD_MASK_LOCK;

} // namespace

// The symbol table must exist before the modifier bits are read, because the search for them goes
// through it.
X11HotKeyGrabs::X11HotKeyGrabs(X11Connection& connection)
    : connection_(connection), symbols_(xcb_key_symbols_alloc(connection.xcb())) {
    readModifierBits();
}

// Uses the connection, which therefore has to outlive this object. The flush sends the queued
// releases.
X11HotKeyGrabs::~X11HotKeyGrabs() {
    for (const auto& [ref, binding] : bindings_)
        if (binding.active)
            ungrabVariants(binding);
    connection_.flush();
    if (symbols_)
        xcb_key_symbols_free(symbols_);
}

// Finds which modifier bits Alt, Super and NumLock have on this server, since X fixes no bit for
// them. If the mapping can't be read, the bits go back to their defaults.
void X11HotKeyGrabs::readModifierBits() {
    xcb_connection_t* c = connection_.xcb();
    xcb_generic_error_t* error = nullptr;
    XReply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), &error));
    std::free(error);
    X11ModifierBits bits;
    if (reply && symbols_) {
        // The bit of the modifier row that holds a key producing one of the symbols.
        auto bitOf = [&](const auto& keysyms, std::uint16_t fallback) -> std::uint16_t {
            const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
            const int perRow = reply->keycodes_per_modifier;
            for (X11Keysym keysym : keysyms) {
                XReply<xcb_keycode_t> wanted(xcb_key_symbols_get_keycode(symbols_, keysym));
                // The mapping has eight rows of `perRow` key codes. Rows 0 to 2 are Shift, Lock
                // and Control, whose meaning is fixed, so the search starts at Mod1. A key found
                // in row 6 gives 1 << 6, or 0x40. The list in `wanted` ends with 0, so the zeros
                // that fill unused places in a row are not matched.
                for (int row = 3; row < 8; ++row)
                    for (int i = 0; i < perRow; ++i)
                        for (const xcb_keycode_t* k = wanted.get(); k && *k; ++k)
                            if (codes[row * perRow + i] == *k)
                                return static_cast<std::uint16_t>(1u << row);
            }
            return fallback;
        };
        bits.alt = bitOf(altKeysyms, 0x08);
        bits.super = bitOf(superKeysyms, 0x40);
        bits.numLock = bitOf(std::array<X11Keysym, 1>{numLockKeysym}, 0x10);
    }
    bits_ = bits;
}

// With NumLock on 0x10 the four are 0, 0x02, 0x10 and 0x12.
std::array<std::uint16_t, 4> X11HotKeyGrabs::lockVariants() const {
    return {0, lockMask, bits_.numLock, static_cast<std::uint16_t>(lockMask | bits_.numLock)};
}

// When several keys produce the symbol, the first one listed is taken.
std::optional<xcb_keycode_t> X11HotKeyGrabs::keyFor(std::uint32_t keyCode) const {
    auto keysym = keysymForKeyCode(keyCode);
    if (!keysym || !symbols_)
        return std::nullopt;
    XReply<xcb_keycode_t> keys(xcb_key_symbols_get_keycode(symbols_, *keysym));
    if (!keys || !keys.get()[0])
        return std::nullopt;
    return keys.get()[0];
}

// Sends all four grabs, then checks them, which saves a wait per grab. The first error is the one
// reported, but the loop goes on so that the remaining errors are collected and freed. One refusal
// releases all four, so a combination does not work with some lock states and fail with others.
int X11HotKeyGrabs::grabVariants(Binding& binding) {
    xcb_connection_t* c = connection_.xcb();
    const auto variants = lockVariants();
    std::array<xcb_void_cookie_t, 4> cookies{};
    for (std::size_t i = 0; i < variants.size(); ++i)
        cookies[i] = xcb_grab_key_checked(c, 1, connection_.root(), binding.mask | variants[i], binding.key,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    int status = 0;
    for (auto cookie : cookies)
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            if (status == 0)
                status = error->error_code;
            std::free(error);
        }
    binding.active = status == 0;
    if (status != 0)
        ungrabVariants(binding);
    return status;
}

// Builds the masks from the current `bits_`, so it must run before those change.
void X11HotKeyGrabs::ungrabVariants(const Binding& binding) {
    // Ungrabbing only ever releases our own grabs, never another client's.
    for (auto v : lockVariants())
        xcb_ungrab_key(connection_.xcb(), binding.key, connection_.root(), binding.mask | v);
}

// The server holds one grab per key and mask for this client, however many registrations want it.
// Releasing it for one would silence the others.
bool X11HotKeyGrabs::sharedByAnother(std::uint64_t ref, const Binding& binding) const {
    for (const auto& [other, b] : bindings_)
        if (other != ref && b.active && b.key == binding.key && b.mask == binding.mask)
            return true;
    return false;
}

// The old combination under `ref` is given up first, so if the new one fails, `ref` is left with
// none.
int X11HotKeyGrabs::grab(std::uint64_t ref, std::uint32_t keyCode, std::uint32_t modifiers) {
    ungrab(ref);
    auto key = keyFor(keyCode);
    if (!key)
        return noSuchKey;
    Binding binding{keyCode, modifiers, *key, modifierMaskFor(modifiers, bits_), false};
    const int status = grabVariants(binding);
    if (status == 0)
        bindings_[ref] = binding;
    connection_.flush();
    return status;
}

void X11HotKeyGrabs::ungrab(std::uint64_t ref) {
    auto it = bindings_.find(ref);
    if (it == bindings_.end())
        return;
    // A copy, because the entry is erased before its key and mask are used.
    const Binding binding = it->second;
    bindings_.erase(it);
    if (binding.active && !sharedByAnother(ref, binding))
        ungrabVariants(binding);
    connection_.flush();
}

// Example: Alt on 0x08 pressed with CapsLock and NumLock on arrives as 0x1A and is compared as
// 0x08. The comparison is exact, so an extra Shift prevents a match. If registrations share a
// combination, the one with the lowest `ref` is returned.
std::optional<std::uint64_t> X11HotKeyGrabs::match(const xcb_key_press_event_t& event) const {
    // Lock keys and pointer buttons are not part of a combination.
    const std::uint16_t state = event.state & 0xFF & ~(lockMask | bits_.numLock);
    for (const auto& [ref, binding] : bindings_)
        if (binding.active && binding.key == event.detail && binding.mask == state)
            return ref;
    return std::nullopt;
}

std::optional<KeyPress> X11HotKeyGrabs::keyPress(const xcb_key_press_event_t& event) const {
    if (auto key = storedKey(event.detail))
        return KeyPress{key->keyCode, eventFlags(event.state), false, textForKeysym(key->keysym)};
    return std::nullopt;
}

std::optional<X11HotKeyGrabs::StoredKey> X11HotKeyGrabs::storedKey(xcb_keycode_t key) const {
    if (!symbols_)
        return std::nullopt;
    // The unshifted symbol first; the keypad's digits sit in the second column.
    for (int column = 0; column < 4; ++column) {
        const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols_, key, column);
        if (auto code = keyCodeForKeysym(keysym))
            return StoredKey{*code, keysym};
    }
    return std::nullopt;
}

void X11HotKeyGrabs::mappingChanged(xcb_mapping_notify_event_t* event) {
    if (event->request == XCB_MAPPING_POINTER)
        return;
    // Must come before the refresh: the grabs are held under the old key codes and modifier bits,
    // which could not be worked out afterwards.
    for (const auto& [ref, binding] : bindings_)
        if (binding.active)
            ungrabVariants(binding);
    if (symbols_)
        xcb_refresh_keyboard_mapping(symbols_, event);
    readModifierBits();
    // A combination that lost its key, or that another client took meanwhile, stays registered but
    // inactive until the mapping gives it back.
    for (auto& [ref, binding] : bindings_) {
        // Cleared first, so that a combination whose key is gone is skipped as inactive. For the
        // others grabVariants sets it again if the grabs succeed.
        binding.active = false;
        auto key = keyFor(binding.keyCode);
        if (!key)
            continue;
        binding.key = *key;
        binding.mask = modifierMaskFor(binding.modifiers, bits_);
        grabVariants(binding);
    }
    connection_.flush();
}

} // namespace quillmar
