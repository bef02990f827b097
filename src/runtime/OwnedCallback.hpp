#pragma once

// A callback with one owner at a time, for a source that tells exactly one listener (the key presses
// of an event connection, the actions of the shortcut manager):
//
//     Subscription token = events.onKeyPress.own([this](const xcb_key_press_event_t& e) { ... });
//     if (events.onKeyPress) events.onKeyPress(event);
//
// The owner keeps it until its token ends. A second owner while the first holds it would silently take
// it away, so that is refused loudly: the program stops with the reason, which tests catch at once.

#include "runtime/Subscription.hpp"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

namespace quillmar {

template <class... Args>
class OwnedCallback {
    using Function = std::function<void(Args...)>;

public:
    OwnedCallback() = default;
    OwnedCallback(const OwnedCallback&) = delete;
    OwnedCallback& operator=(const OwnedCallback&) = delete;

    [[nodiscard]] Subscription own(Function fn) {
        if (*slot_) {
            std::fputs("quillmar: a callback was given a second owner while its first still held it\n",
                       stderr);
            std::abort();
        }
        if (!fn)
            return {};
        *slot_ = std::make_shared<Function>(std::move(fn));
        return Subscription([slot = std::weak_ptr<std::shared_ptr<Function>>(slot_)] {
            if (const auto alive = slot.lock())
                alive->reset();
        });
    }

    explicit operator bool() const { return static_cast<bool>(*slot_); }

    // Calls the owner, if there is one. The callback may end its ownership, or destroy the source,
    // while it runs.
    void operator()(Args... args) const {
        if (const std::shared_ptr<Function> fn = *slot_)
            (*fn)(std::forward<Args>(args)...);
    }

private:
    std::shared_ptr<std::shared_ptr<Function>> slot_ = std::make_shared<std::shared_ptr<Function>>();
};

} // namespace quillmar
