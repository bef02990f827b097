#pragma once

// Suspensions of the running task: a sleep on the loop's clock, and a hop through the loop.
//
//     const bool slept = co_await sleep(std::chrono::milliseconds(300)); // false: cut short by cancellation
//     co_await yield();                                                    // other posted work runs first

#include "runtime/Suspension.hpp"

#include <coroutine>
#include <memory>

namespace quillmar {

namespace detail {

class SleepAwaiter {
public:
    explicit SleepAwaiter(Duration delay) : delay_(delay) {}
    SleepAwaiter(const SleepAwaiter&) = delete;
    SleepAwaiter& operator=(const SleepAwaiter&) = delete;
    ~SleepAwaiter() {
        if (wait_) {
            wait_->abandon();
        }
    }

    bool await_ready() const noexcept { return false; }

    template <class P>
    bool await_suspend(std::coroutine_handle<P> frame) {
        const auto& task = frame.promise().state;
        if (task->cancelled) {
            cutShort_ = true;
            return false;
        }
        wait_ = std::make_shared<Suspension>(task, frame, true);
        Loop* loop = task->loop;
        const TimerId timer = loop->postAfter(delay_, wait_->waker());
        wait_->onDetach([loop, timer] { loop->cancelTimer(timer); });
        return true;
    }

    bool await_resume() const noexcept { return !cutShort_ && !(wait_ && wait_->wokenByCancellation()); }

private:
    Duration delay_;
    std::shared_ptr<Suspension> wait_;
    bool cutShort_ = false;
};

class YieldAwaiter {
public:
    YieldAwaiter() = default;
    YieldAwaiter(const YieldAwaiter&) = delete;
    YieldAwaiter& operator=(const YieldAwaiter&) = delete;
    ~YieldAwaiter() {
        if (wait_) {
            wait_->abandon();
        }
    }

    bool await_ready() const noexcept { return false; }

    template <class P>
    void await_suspend(std::coroutine_handle<P> frame) {
        // Not cancellable: the hop is already on its way.
        wait_ = std::make_shared<Suspension>(frame.promise().state, frame, false);
        wait_->wake();
    }

    void await_resume() const noexcept {}

private:
    std::shared_ptr<Suspension> wait_;
};

} // namespace detail

// Suspends the running task for `delay` on its loop's clock. Yields true when the whole delay passed and
// false when cancellation cut it short (at once, when the task was already cancelled).
inline detail::SleepAwaiter sleep(Duration delay) {
    return detail::SleepAwaiter(delay);
}

// Resumes the running task on a later loop turn, after the work already posted.
inline detail::YieldAwaiter yield() {
    return {};
}

} // namespace quillmar
