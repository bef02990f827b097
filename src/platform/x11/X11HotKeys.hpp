#pragma once

// Hot keys as key grabs on the event connection. A grab another client holds (BadAccess) answers
// eventHotKeyExistsErr; any other refusal answers its X error code (2 when the key does not exist on
// this keyboard), which the caller shows as the platform's status.

#include "platform/HotKeys.hpp"
#include "platform/x11/X11Desktop.hpp"
#include "platform/x11/X11HotKeyGrabs.hpp"
#include "platform/x11/X11KeyRepeat.hpp"
#include "runtime/OwnedCallback.hpp"
#include "runtime/Subscription.hpp"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace quillmar {

class X11HotKeys final : public HotKeys {
public:
    explicit X11HotKeys(X11Desktop& desktop);
    ~X11HotKeys() override;

    HotKeyHandlerInstallation installPressedHandler(HotKeyHandler handler, void* userData) override;
    std::int32_t removeHandler(HotKeyHandlerRef handler) override;
    HotKeyRegistration registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) override;
    std::int32_t unregisterHotKey(HotKeyRef ref) override;

    // Presses that no registered combination takes, in the stored code space, repeats flagged: what an
    // active keyboard grab receives. A combination's own presses, repeats included, stay the hot key's.
    OwnedCallback<const KeyPress&> onOtherKey;

    // The keyboard map and modifier mapping the grabs use, kept up to date with the server's.
    const X11HotKeyGrabs& grabs() const { return grabs_; }

private:
    void pressed(const xcb_key_press_event_t& event);

    X11Desktop& desktop_;
    X11HotKeyGrabs grabs_;
    X11KeyRepeat repeat_;
    std::uint64_t next_ = 1;
    std::map<HotKeyRef, HotKeyID> ids_;
    std::map<HotKeyHandlerRef, std::pair<HotKeyHandler, void*>> handlers_;
    // What the hot keys listen to of the event connection.
    std::vector<Subscription> eventHandlers_;
};

} // namespace quillmar
