#pragma once

// An object-level "something changed" signal for views: any number of notifications within one loop turn
// reach the subscribers once, on a later turn, so a view refreshes once and never in the middle of the
// model's own work.
//
//     ChangeSignal changed{loop};
//     Subscription watch = windows.subscribe([&](const auto&) { changed.notify(); });
//     Subscription view = changed.subscribe([&] { refreshView(); });

#include "runtime/Loop.hpp"
#include "runtime/Subscription.hpp"

#include <memory>

namespace quillmar {

class ChangeSignal {
    struct Core {
        bool scheduled = false;
        detail::Subscribers<> subscribers;
    };

public:
    explicit ChangeSignal(Loop& loop) : loop_(loop), core_(std::make_shared<Core>()) {}
    ChangeSignal(const ChangeSignal&) = delete;
    ChangeSignal& operator=(const ChangeSignal&) = delete;

    void notify() {
        if (core_->scheduled) {
            return;
        }
        core_->scheduled = true;
        loop_.post([core = std::weak_ptr<Core>(core_)] {
            if (const auto alive = core.lock()) {
                alive->scheduled = false;
                alive->subscribers.notify();
            }
        });
    }

    Subscription subscribe(std::function<void()> fn) { return core_->subscribers.add(std::move(fn)); }

private:
    Loop& loop_;
    std::shared_ptr<Core> core_;
};

} // namespace quillmar
