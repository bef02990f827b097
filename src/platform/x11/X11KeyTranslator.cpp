/*
 * Turns a native key press into a key record through the hot keys' grabs, giving nothing for a key
 * they do not store.
 */
#include "platform/x11/X11KeyTranslator.hpp"

#include <limits>

namespace quillmar {

std::optional<KeyEventRecord> X11KeyTranslator::translate(const NativeKeyEvent& event) const {
    // Checked before the narrowing cast: 264 would otherwise become keycode 8, another key.
    if (event.keycode > std::numeric_limits<xcb_keycode_t>::max())
        return std::nullopt;
    const auto key = grabs_.storedKey(static_cast<xcb_keycode_t>(event.keycode));
    if (!key)
        return std::nullopt;
    return KeyEventRecord{event.isRepeat, grabs_.eventFlags(static_cast<std::uint16_t>(event.state)),
                          key->keyCode, textForKeysym(key->keysym)};
}

} // namespace quillmar
