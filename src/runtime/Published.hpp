#pragma once

// A published value: every assignment notifies its subscribers, equal or not (callers filter where they
// mean to); mutate() edits in place and notifies once.
//
//     Published<bool> busy{false};
//     auto token = busy.subscribe([](const bool& now) { ... }); // ends with `token`
//     busy = true;

#include "runtime/Subscription.hpp"

#include <functional>
#include <utility>

namespace quillmar {

template <class T>
class Published {
public:
    Published() = default;
    explicit Published(T initial) : value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }

    void set(T value) {
        value_ = std::move(value);
        subscribers_.notify(value_);
    }
    Published& operator=(T value) {
        set(std::move(value));
        return *this;
    }

    template <class Edit>
    void mutate(Edit&& edit) {
        std::forward<Edit>(edit)(value_);
        subscribers_.notify(value_);
    }

    Subscription subscribe(std::function<void(const T&)> fn) { return subscribers_.add(std::move(fn)); }

private:
    T value_{};
    detail::Subscribers<const T&> subscribers_;
};

} // namespace quillmar
