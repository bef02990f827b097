#pragma once

// Lets coroutines and callbacks that may outlive their owner find out that it is gone. The owner keeps a
// LifetimeGuard as its last member (destroyed first); the work holds a WeakGuard and tests it after every
// resumption, before touching the owner.
//
//     Task<void> watch(WeakGuard alive, Monitor* self) {
//         while (co_await sleep(interval)) {
//             if (!alive) co_return;
//             self->sample();
//         }
//     }

#include <memory>

namespace quillmar {

class WeakGuard {
public:
    WeakGuard() = default;
    explicit WeakGuard(std::weak_ptr<const bool> life) : life_(std::move(life)) {}

    bool alive() const { return !life_.expired(); }
    explicit operator bool() const { return alive(); }

private:
    std::weak_ptr<const bool> life_;
};

class LifetimeGuard {
public:
    LifetimeGuard() : life_(std::make_shared<const bool>(true)) {}
    // A copied or moved owner is a different object: it gets its own life.
    LifetimeGuard(const LifetimeGuard&) : LifetimeGuard() {}
    LifetimeGuard& operator=(const LifetimeGuard&) { return *this; }

    WeakGuard weak() const { return WeakGuard(life_); }

    // Ends the life early, e.g. when the owner stops for good before it is destroyed.
    void expire() { life_.reset(); }

private:
    std::shared_ptr<const bool> life_;
};

} // namespace quillmar
