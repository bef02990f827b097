#pragma once

// A published value: every assignment notifies its subscribers, equal or not (callers filter where they
// mean to); mutate() edits in place and notifies once.
//
//     Published<bool> busy{false};
//     auto token = busy.subscribe([](const bool& now) { ... }); // ends with `token`
//     busy = true;
//
// Subscribers may do anything while notified, including destroying the owner or assigning again:
// - Each notification carries its own value, which outlives the owner until every subscriber has seen it.
// - An assignment made while subscribers are being notified is stored at once (get() answers it) but
//   delivered after the current round, and assignments are delivered in the order they were made. So every
//   subscriber sees every value, in order, and never a newer value before an older one.
// - An assignment reaches the subscribers there were when it was made, unless they end first.

#include "runtime/Subscription.hpp"

#include <concepts>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace quillmar {

template <class T>
class Published {
    struct Delivery {
        std::shared_ptr<const T> value;
        std::uint64_t reach; // subscribers up to this mark
    };
    struct Core {
        std::shared_ptr<T> value;
        std::deque<Delivery> pending;
        bool delivering = false;
        detail::Subscribers<const T&> subscribers;
    };

public:
    Published() : Published(T{}) {}
    explicit Published(T initial) : core_(std::make_shared<Core>()) {
        core_->value = std::make_shared<T>(std::move(initial));
    }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return *core_->value; }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }

    void set(T value) {
        core_->value = std::make_shared<T>(std::move(value));
        publish();
    }
    Published& operator=(T value) {
        set(std::move(value));
        return *this;
    }
    // Builds the stored value straight from what is assigned (`= std::nullopt`, a derived record): going
    // through a `T` first costs a move, and g++ 12 at -O3 then reports a moved-from optional as
    // maybe-uninitialized. Braced lists still take the overload above.
    template <class U>
    requires(!std::same_as<std::remove_cvref_t<U>, T> && std::constructible_from<T, U&&>) Published&
    operator=(U&& value) {
        core_->value = std::make_shared<T>(std::forward<U>(value));
        publish();
        return *this;
    }

    template <class Edit>
    void mutate(Edit&& edit) {
        // A delivery still under way or waiting keeps the value it carries; the edit goes to a copy.
        if (core_->value.use_count() > 1) {
            core_->value = std::make_shared<T>(std::as_const(*core_->value));
        }
        std::forward<Edit>(edit)(*core_->value);
        publish();
    }

    Subscription subscribe(std::function<void(const T&)> fn) { return core_->subscribers.add(std::move(fn)); }

private:
    void publish() {
        core_->pending.push_back({core_->value, core_->subscribers.mark()});
        if (!core_->delivering) {
            deliver(core_);
        }
    }

    // Holds the core itself: a subscriber may destroy the owner.
    static void deliver(const std::shared_ptr<Core> core) {
        core->delivering = true;
        while (!core->pending.empty()) {
            const Delivery delivery = std::move(core->pending.front());
            core->pending.pop_front();
            core->subscribers.notifyThrough(delivery.reach, *delivery.value);
        }
        core->delivering = false;
    }

    std::shared_ptr<Core> core_;
};

} // namespace quillmar
