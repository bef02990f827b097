/*
 * Turns key presses from the desktop's event connection into hot key calls. Each registration is a
 * grab under a numbered reference; a press is matched against the grabs, its reference leads to
 * the stored id, and the installed handlers are offered it until one takes it. A press that
 * matches no grab goes to onOtherKey instead. Handlers and registrations draw their references
 * from one counter, so the two never share a number.
 */
#include "platform/x11/X11HotKeys.hpp"

#include <vector>

namespace quillmar {

namespace {

class PressedEvent final : public HotKeyEvent {
public:
    explicit PressedEvent(HotKeyID id) : id_(id) {}
    std::int32_t hotKeyID(HotKeyID& out) const override {
        out = id_;
        return 0;
    }

private:
    HotKeyID id_;
};

} // namespace

X11HotKeys::X11HotKeys(X11Desktop& desktop) : desktop_(desktop), grabs_(desktop.events().connection()) {
    X11EventConnection& events = desktop_.events();
    eventHandlers_.push_back(
        events.onKeyPress.own([this](const xcb_key_press_event_t& event) { pressed(event); }));
    eventHandlers_.push_back(events.onKeyRelease.own(
        [this](const xcb_key_release_event_t& event) { repeat_.released(event.detail, event.time); }));
    eventHandlers_.push_back(events.onMappingNotify.own(
        [this](xcb_mapping_notify_event_t* event) { grabs_.mappingChanged(event); }));
}

X11HotKeys::~X11HotKeys() = default;

HotKeyHandlerInstallation X11HotKeys::installPressedHandler(HotKeyHandler handler, void* userData) {
    if (!handler)
        return {XCB_VALUE, std::nullopt};
    const HotKeyHandlerRef ref = next_++;
    handlers_[ref] = {handler, userData};
    return {0, ref};
}

std::int32_t X11HotKeys::removeHandler(HotKeyHandlerRef handler) {
    return handlers_.erase(handler) ? 0 : XCB_VALUE;
}

HotKeyRegistration X11HotKeys::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id) {
    const HotKeyRef ref = next_++;
    const int status = grabs_.grab(ref, keyCode, modifiers);
    desktop_.events().requestsMade();
    if (status == XCB_ACCESS)
        return {eventHotKeyExistsErr, std::nullopt};
    if (status != 0)
        return {status, std::nullopt};
    // Stored only once the grab has succeeded, so a refused registration leaves no id behind for
    // pressed to find.
    ids_[ref] = id;
    return {0, ref};
}

std::int32_t X11HotKeys::unregisterHotKey(HotKeyRef ref) {
    // Erasing the id first makes an unknown or already released reference answer XCB_VALUE without
    // reaching the grabs.
    if (!ids_.erase(ref))
        return XCB_VALUE;
    grabs_.ungrab(ref);
    desktop_.events().requestsMade();
    return 0;
}

void X11HotKeys::pressed(const xcb_key_press_event_t& event) {
    auto ref = grabs_.match(event);
    // Worked out before the branches because both use it: another key is passed on with the flag,
    // a hot key's repeat is dropped.
    const bool repeat = repeat_.isRepeat(event.detail, event.time);
    if (!ref) {
        if (onOtherKey)
            if (auto key = grabs_.keyPress(event)) {
                key->isRepeat = repeat;
                onOtherKey(*key);
            }
        return;
    }
    if (repeat)
        return;
    auto id = ids_.find(*ref);
    if (id == ids_.end())
        return;
    const PressedEvent pressedEvent(id->second);
    // Handlers in installation order until one takes the press; one may remove handlers meanwhile.
    std::vector<HotKeyHandlerRef> refs;
    for (const auto& [handlerRef, handler] : handlers_)
        refs.push_back(handlerRef);
    for (HotKeyHandlerRef handlerRef : refs) {
        auto it = handlers_.find(handlerRef);
        if (it == handlers_.end())
            continue;
        // Copied out of the map, so a handler that removes itself does not pull these values away
        // during its own call.
        auto [handler, userData] = it->second;
        // Any other result, an error included, counts as taking the press and ends the round.
        if (handler(&pressedEvent, userData) != eventNotHandledErr)
            return;
    }
}

} // namespace quillmar
