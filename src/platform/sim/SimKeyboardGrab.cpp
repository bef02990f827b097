/*
 * Ties each queued key press or loss to the Held object that was current when it was queued. Its
 * identity tells one grab from the next, and held_ owns it, so a delivery queued before a release
 * finds nothing to lock.
 */
#include "platform/sim/SimKeyboardGrab.hpp"

#include <utility>

namespace quillmar {

void SimKeyboardGrab::grab(std::function<void(const KeyPress&)> onKey, std::function<void()> onLost,
                           std::uint64_t window) {
    ++grabs_;
    window_ = window;
    held_ = std::make_shared<Held>(Held{std::move(onKey), std::move(onLost)});
    if (refuse)
        lose(held_);
}

void SimKeyboardGrab::release() {
    held_.reset();
}

void SimKeyboardGrab::press(KeyPress key) {
    loop_.post([this, weak = std::weak_ptr<Held>(held_), key = std::move(key)] {
        // The grab the press was made under, still held: a release or a new grab in between drops it.
        const auto held = weak.lock();
        if (held && held == held_)
            held->onKey(key);
    });
}

void SimKeyboardGrab::takeAway() {
    if (held_)
        lose(held_);
}

void SimKeyboardGrab::unmapWindow() {
    if (held_ && window_ != wholeScreen)
        lose(held_);
}

void SimKeyboardGrab::lose(const std::shared_ptr<Held>& held) {
    loop_.post([this, weak = std::weak_ptr<Held>(held)] {
        const auto lost = weak.lock();
        if (!lost || lost != held_)
            return;
        // Cleared before the callback, so onLost finds no grab held and can take a new one that
        // stays.
        held_.reset();
        lost->onLost();
    });
}

} // namespace quillmar
