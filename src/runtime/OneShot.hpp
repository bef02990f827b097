#pragma once

// A value that a callback delivers once, awaited by one task: the bridge from a platform completion handler
// into a coroutine. The first delivery wins; later ones, and deliveries after the wait ended, are ignored.
//
//     OneShot<LaunchResult> launched;
//     platform.launch(id, launched.resolver());
//     const auto result = co_await launched.wait(std::chrono::seconds(5)); // nothing on timeout or cancel

#include "runtime/Suspension.hpp"

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace quillmar {

template <class T>
class OneShot {
    struct Core {
        std::optional<T> value;
        bool ended = false;
        std::weak_ptr<detail::Suspension> waiter;
    };

public:
    OneShot() : core_(std::make_shared<Core>()) {}

    // Copyable, and safe to call after the OneShot and its task are gone.
    class Resolver {
    public:
        explicit Resolver(std::shared_ptr<Core> core) : core_(std::move(core)) {}
        void operator()(T value) const {
            if (core_->value || core_->ended) {
                return;
            }
            core_->value = std::move(value);
            if (const auto waiter = core_->waiter.lock()) {
                waiter->wake();
            }
        }

    private:
        std::shared_ptr<Core> core_;
    };

    Resolver resolver() const { return Resolver(core_); }

    class WaitAwaiter {
    public:
        WaitAwaiter(std::shared_ptr<Core> core, std::optional<Duration> timeout)
            : core_(std::move(core)), timeout_(timeout) {}
        WaitAwaiter(const WaitAwaiter&) = delete;
        WaitAwaiter& operator=(const WaitAwaiter&) = delete;
        ~WaitAwaiter() {
            if (wait_) {
                wait_->abandon();
            }
        }

        bool await_ready() const noexcept { return core_->value.has_value() || core_->ended; }

        template <class P>
        bool await_suspend(std::coroutine_handle<P> frame) {
            const auto& task = frame.promise().state;
            if (task->cancelled) {
                return false;
            }
            wait_ = std::make_shared<detail::Suspension>(task, frame, true);
            core_->waiter = wait_;
            Loop* loop = task->loop;
            TimerId timer = 0;
            if (timeout_) {
                timer = loop->postAfter(*timeout_, wait_->waker());
            }
            wait_->onDetach([loop, timer, core = std::weak_ptr<Core>(core_)] {
                if (timer != 0) {
                    loop->cancelTimer(timer);
                }
                // Whatever woke the wait decided it: a value arriving before the task resumes is too late.
                if (const auto alive = core.lock()) {
                    alive->waiter.reset();
                    alive->ended = true;
                }
            });
            return true;
        }

        // The value, or nothing when the wait timed out or the task was cancelled first.
        std::optional<T> await_resume() {
            core_->ended = true;
            return std::exchange(core_->value, std::nullopt);
        }

    private:
        std::shared_ptr<Core> core_;
        std::optional<Duration> timeout_;
        std::shared_ptr<detail::Suspension> wait_;
    };

    // Awaits the value; without a timeout only cancellation ends a wait that no callback answers.
    WaitAwaiter wait(std::optional<Duration> timeout = std::nullopt) { return WaitAwaiter(core_, timeout); }

private:
    std::shared_ptr<Core> core_;
};

} // namespace quillmar
