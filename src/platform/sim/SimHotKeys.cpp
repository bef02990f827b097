/*
 * Keeps one pressed handler and a list of registered key combinations, and turns a simulated press
 * into a direct, synchronous call of that handler. A press finds the registration, wraps its id in
 * an event and returns the handler's own status; an empty result means that no handler was called.
 * Keys can be registered before a handler is installed, but presses reach nothing until then.
 */
#include "platform/sim/SimHotKeys.hpp"

#include <algorithm>

namespace quillmar {

namespace {

class SimHotKeyEvent final : public HotKeyEvent {
public:
    SimHotKeyEvent(HotKeyID id, std::int32_t status) : id_(id), status_(status) {}

    std::int32_t hotKeyID(HotKeyID& out) const override {
        // On a failing status `out` keeps whatever the caller had in it.
        if (status_ == 0)
            out = id_;
        return status_;
    }

private:
    HotKeyID id_;
    std::int32_t status_;
};

} // namespace

HotKeyHandlerInstallation SimHotKeys::installPressedHandler(HotKeyHandler handler, void* userData) {
    ++installAttempts_;
    if (installStatus_ != 0)
        return {installStatus_, std::nullopt};
    if (handler == nullptr)
        return {paramErr, std::nullopt};
    // Replaces any handler already installed, whose reference then no longer removes anything.
    // References come from the counter that hot keys also use, so the two kinds do not share
    // numbers.
    handler_ = Installed{nextRef_++, handler, userData};
    return {0, handler_->ref};
}

std::int32_t SimHotKeys::removeHandler(HotKeyHandlerRef handler) {
    if (!handler_ || handler_->ref != handler)
        return paramErr;
    handler_.reset();
    return 0;
}

HotKeyRegistration SimHotKeys::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) {
    // Checked before our own registrations, so the status given to holdElsewhere wins over
    // eventHotKeyExistsErr when both apply.
    const auto held = heldElsewhere_.find({keyCode, modifiers});
    if (held != heldElsewhere_.end())
        return {held->second, std::nullopt};
    const bool ours = std::any_of(registrations_.begin(), registrations_.end(), [&](const Registration& r) {
        return r.keyCode == keyCode && r.modifiers == modifiers;
    });
    if (ours)
        return {eventHotKeyExistsErr, std::nullopt};
    const HotKeyRef ref = nextRef_++;
    registrations_.push_back({keyCode, modifiers, id, ref});
    return {0, ref};
}

std::int32_t SimHotKeys::unregisterHotKey(HotKeyRef ref) {
    // Counts attempts, including those with an unknown reference.
    ++unregisterCount_;
    const auto found = std::find_if(registrations_.begin(), registrations_.end(),
                                    [&](const Registration& r) { return r.ref == ref; });
    if (found == registrations_.end())
        return paramErr;
    registrations_.erase(found);
    return 0;
}

void SimHotKeys::holdElsewhere(std::uint32_t keyCode, std::uint32_t modifiers, std::int32_t status) {
    heldElsewhere_[{keyCode, modifiers}] = status;
}

std::optional<std::int32_t> SimHotKeys::press(std::uint32_t keyCode, std::uint32_t modifiers) {
    const auto found = std::find_if(registrations_.begin(), registrations_.end(), [&](const Registration& r) {
        return r.keyCode == keyCode && r.modifiers == modifiers;
    });
    if (found == registrations_.end())
        return std::nullopt;
    return send(found->id);
}

std::optional<std::int32_t> SimHotKeys::send(HotKeyID id) {
    // Registrations are not consulted, so an id that was never registered, or no longer is, still
    // reaches the handler.
    return deliver(SimHotKeyEvent(id, 0));
}

std::optional<std::int32_t> SimHotKeys::sendUnreadable(std::int32_t status) {
    return deliver(SimHotKeyEvent({}, status));
}

std::optional<std::int32_t> SimHotKeys::deliver(const HotKeyEvent& event) {
    if (!handler_)
        return std::nullopt;
    // The handler may remove itself while it runs.
    const auto installed = *handler_;
    return installed.function(&event, installed.userData);
}

} // namespace quillmar
