#pragma once

// Registers the user's shortcuts as system-wide hot keys and turns each press into the action
// identifier it is bound to. It knows nothing of what the actions do.

#include "models/Localizer.hpp"
#include "models/Shortcut.hpp"
#include "platform/HotKeys.hpp"
#include "runtime/OwnedCallback.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

class ShortcutManager {
public:
    // "QlMr": the signature every hot key of ours carries, so presses of others are passed on.
    static constexpr std::uint32_t signature = 0x516C4D72;

    ShortcutManager(HotKeys& hotKeys, const Localizer& localizer);
    // The platform holds a pointer to this manager while its handler is installed.
    ~ShortcutManager();
    ShortcutManager(const ShortcutManager&) = delete;
    ShortcutManager& operator=(const ShortcutManager&) = delete;

    // Registers the bindings (action identifier → shortcut) afresh. Answers a problem text for each
    // action whose shortcut could not be registered; an action without one has a working hot key.
    std::map<std::string, std::string> configure(const std::map<std::string, Shortcut>& bindings);
    // Unregisters every hot key; the pressed handler stays installed.
    void clear();
    // Unregisters every hot key and removes the pressed handler.
    void invalidate();

    // Receives the action identifier of every handled press.
    OwnedCallback<const std::string&> onAction;

private:
    static std::int32_t handlePress(const HotKeyEvent* event, void* userData);
    std::int32_t route(const HotKeyID& id);
    // Why the platform refused to register the shortcut, for the user.
    std::string refusal(const Shortcut& shortcut, std::int32_t status) const;

    HotKeys& hotKeys_;
    const Localizer& localizer_;
    std::optional<HotKeyHandlerRef> handler_;
    std::vector<HotKeyRef> refs_;
    std::map<std::uint32_t, std::string> routes_;
};

} // namespace quillmar
