#pragma once

// The user's shortcuts as hot keys: it owns the registration, lists the actions a shortcut can run,
// checks a new binding against the others, and while the shortcut sheet records one, holds the hot keys
// back and the keyboard for the sheet, except while the sheet has gone a while without a key press. What
// an action does is the coordinator's: each press is handed to it by identifier.

#include "models/Localizer.hpp"
#include "models/Preferences.hpp"
#include "models/Shortcut.hpp"
#include "models/ShortcutAction.hpp"
#include "platform/HotKeys.hpp"
#include "platform/KeyboardGrab.hpp"
#include "platform/Log.hpp"
#include "runtime/Loop.hpp"
#include "runtime/OwnedCallback.hpp"
#include "runtime/Published.hpp"
#include "runtime/Subscription.hpp"
#include "runtime/WeakGuard.hpp"
#include "services/ShortcutManager.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

// What the shortcuts read and change of the coordinator.
struct ShortcutsView {
    std::function<const Preferences&()> preferences;
    // One change of the record, with the coordinator's reaction to it.
    std::function<void(const std::function<void(Preferences&)>&)> update;
    Published<std::string>& message;
    // By action identifier: why its hot key could not be registered.
    Published<std::map<std::string, std::string>>& errors;
    // The coordinator's flag the views read: a shortcut is being recorded.
    bool& recording;
    // Where the keys go while a shortcut is being recorded.
    OwnedCallback<const KeyPress&>& recordedKeys;
    // The recorder's own window, which the keyboard is held for.
    const std::uint64_t& recorderWindow;
    // The bindings were registered afresh; whether the settings shortcut works may have changed.
    std::function<void()> registered;
};

class CoordinatorShortcuts {
public:
    CoordinatorShortcuts(Loop& loop, HotKeys& hotKeys, KeyboardGrab& keyboard, Log& log,
                         const Localizer& localizer, ShortcutsView view);

    // Registers the stored bindings (unless a recording holds them back), logs those that could not be,
    // and hands every press to `run`.
    void start(std::function<void(const std::string& action)> run);
    // Unregisters every hot key, removes the press handler and lets go of the keyboard.
    void stop();
    // The stored bindings changed: they are registered afresh, unless a recording holds them back.
    void bindingsChanged();

    // The built-in actions, then restoring each workspace, then applying each layout, in stored order.
    std::vector<ShortcutAction> actions() const;
    // Binds `shortcut` to `action`, or removes the binding when there is none. Refused, with a message
    // naming the holder, when another action holds the same combination.
    bool assign(const std::optional<Shortcut>& shortcut, const std::string& action);
    // While recording no hot key is registered and the keyboard is held, so that every combination
    // reaches the sheet, those another program binds too; ending registers them again. The keyboard is
    // let go after `keyboardIdleLimit` without a key press.
    void setRecording(bool recording);
    // A key press reached the recorder's own window: the keyboard not held (let go when idle, taken away
    // or refused) is taken again, so that the rest of the combination reaches the recorder.
    void keyReachedRecorder();

    static constexpr std::string_view category = "Shortcuts";
    // A recorder left open must not keep the keyboard from everyone else (a screen locker that starts
    // when the user is away); the sheet still records what reaches its own window.
    static constexpr auto keyboardIdleLimit = std::chrono::seconds(10);

    ShortcutManager& manager() { return manager_; }

private:
    void configure();
    void logUnregistered() const;
    std::string actionTitle(const std::string& action) const;
    std::string text(std::string_view key) const { return localizer_.text(key); }
    void holdKeyboard();
    void letGoOfKeyboard();
    // A key reached the recorder: the keyboard is held for another while.
    void keyboardUsed();
    void cancelIdleTimer();

    Loop& loop_;
    KeyboardGrab& keyboard_;
    Log& log_;
    const Localizer& localizer_;
    ShortcutsView view_;
    ShortcutManager manager_;
    Subscription actions_;
    // Once stopped, nothing is registered or grabbed again.
    bool stopped_ = false;
    // Lets go of the keyboard when it fires.
    TimerId idleTimer_ = 0;
    // The keyboard is held for the recording, or being asked for.
    bool holding_ = false;

    LifetimeGuard guard_; // last: expires first
};

} // namespace quillmar
