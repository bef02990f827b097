#pragma once

// System-wide hot keys. Key codes and modifier masks are in the stored code space (the virtual key
// codes and modifier bits that shortcuts are saved with: command 0x100, shift 0x200, option 0x800,
// control 0x1000); a backend translates them to its own keys. Statuses are the platform's numbers,
// 0 meaning success, shown to the user as they are; only a combination that another program holds has
// a status of its own, which every backend answers alike so that the user is told in words.

#include <cstdint>
#include <optional>

namespace quillmar {

struct HotKeyID {
    // Four characters, the first in the most significant byte.
    std::uint32_t signature = 0;
    std::uint32_t id = 0;

    friend bool operator==(const HotKeyID&, const HotKeyID&) = default;
};

using HotKeyRef = std::uint64_t;
using HotKeyHandlerRef = std::uint64_t;

// A pressed-handler's answer when the event is not its own, so that it goes on to other handlers.
inline constexpr std::int32_t eventNotHandledErr = -9874;
// A registration's answer when another program (or this one) already holds the combination.
inline constexpr std::int32_t eventHotKeyExistsErr = -9878;

// One delivered press.
class HotKeyEvent {
public:
    virtual ~HotKeyEvent() = default;
    // Reads the identifier of the pressed hot key; a non-zero status when the event carries none.
    virtual std::int32_t hotKeyID(HotKeyID& out) const = 0;
};

// Called on the main loop for every press of a registered hot key, with the user data given at
// installation. Answers 0 when it handled the press.
using HotKeyHandler = std::int32_t (*)(const HotKeyEvent* event, void* userData);

struct HotKeyHandlerInstallation {
    std::int32_t status = 0;
    std::optional<HotKeyHandlerRef> handler;
};

struct HotKeyRegistration {
    std::int32_t status = 0;
    std::optional<HotKeyRef> ref;
};

class HotKeys {
public:
    virtual ~HotKeys() = default;

    // Installs the application's one pressed-hot-key handler. The user data is not owned: the caller
    // must remove the handler before the data goes away.
    virtual HotKeyHandlerInstallation installPressedHandler(HotKeyHandler handler, void* userData) = 0;
    virtual std::int32_t removeHandler(HotKeyHandlerRef handler) = 0;

    virtual HotKeyRegistration registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                              HotKeyID id) = 0;
    virtual std::int32_t unregisterHotKey(HotKeyRef ref) = 0;
};

} // namespace quillmar
