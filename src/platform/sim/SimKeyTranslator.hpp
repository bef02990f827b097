#pragma once

// A simulated keyboard for the presses that reach our own windows. Tests lay out the keys they press:
// a native key code gives a stored code and the text the key types without modifiers. The native
// state is already in the event flag space; a key not laid out (a modifier key among them) has no
// stored code.

#include "platform/KeyTranslator.hpp"

#include <map>

namespace quillmar {

class SimKeyTranslator final : public KeyTranslator {
public:
    void defineKey(std::uint32_t nativeKey, std::uint32_t keyCode, std::optional<std::string> characters) {
        keys_[nativeKey] = Key{keyCode, std::move(characters)};
    }

    std::optional<KeyEventRecord> translate(const NativeKeyEvent& event) const override {
        const auto key = keys_.find(event.keycode);
        if (key == keys_.end())
            return std::nullopt;
        return KeyEventRecord{event.isRepeat, event.state, key->second.keyCode, key->second.characters};
    }

private:
    struct Key {
        std::uint32_t keyCode = 0;
        std::optional<std::string> characters;
    };
    std::map<std::uint32_t, Key> keys_;
};

} // namespace quillmar
