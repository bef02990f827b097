#pragma once

// Simulated hot keys: a registry that records every registration, combinations that another
// application already holds, a handler installation that can be made to fail, and presses that can
// be sent to the installed handler.

#include "platform/HotKeys.hpp"

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace quillmar {

class SimHotKeys final : public HotKeys {
public:
    static constexpr std::int32_t paramErr = -50;

    struct Registration {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        HotKeyID id;
        HotKeyRef ref = 0;
    };

    HotKeyHandlerInstallation installPressedHandler(HotKeyHandler handler, void* userData) override;
    std::int32_t removeHandler(HotKeyHandlerRef handler) override;
    HotKeyRegistration registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) override;
    std::int32_t unregisterHotKey(HotKeyRef ref) override;

    // Another application holds this combination: registering it answers the status. A status of 0
    // makes the registration answer success without a reference.
    void holdElsewhere(std::uint32_t keyCode, std::uint32_t modifiers,
                       std::int32_t status = eventHotKeyExistsErr);
    // Every following installation answers this status (0 lets them succeed again).
    void failHandlerInstallation(std::int32_t status) { installStatus_ = status; }

    // The user presses a combination: the handler's answer, or none when no handler receives it
    // (nothing registered for it, or no handler installed).
    std::optional<std::int32_t> press(std::uint32_t keyCode, std::uint32_t modifiers);
    // A press event carrying any identifier, such as another application's signature.
    std::optional<std::int32_t> send(HotKeyID id);
    // A press event whose identifier cannot be read, answering this status.
    std::optional<std::int32_t> sendUnreadable(std::int32_t status);

    const std::vector<Registration>& registrations() const { return registrations_; }
    bool handlerInstalled() const { return handler_.has_value(); }
    std::size_t installAttempts() const { return installAttempts_; }
    std::size_t unregisterCount() const { return unregisterCount_; }

private:
    struct Installed {
        HotKeyHandlerRef ref = 0;
        HotKeyHandler function = nullptr;
        void* userData = nullptr;
    };

    std::optional<std::int32_t> deliver(const HotKeyEvent& event);

    std::optional<Installed> handler_;
    std::vector<Registration> registrations_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::int32_t> heldElsewhere_;
    std::int32_t installStatus_ = 0;
    std::size_t installAttempts_ = 0;
    std::size_t unregisterCount_ = 0;
    std::uint64_t nextRef_ = 1;
};

} // namespace quillmar
