#pragma once

// A stream from producers on the main loop to one consumer task. The buffer keeps the newest `capacity`
// elements: when the consumer lags, a new element displaces the oldest waiting one. Pushing never blocks.
//
//     while (auto change = co_await changes.next()) { handle(*change); } // ends when the task is cancelled

#include "runtime/Suspension.hpp"

#include <algorithm>
#include <cassert>
#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

namespace quillmar {

template <class T>
class Stream {
    struct Core {
        std::deque<T> buffer;
        std::size_t capacity = 1;
        std::weak_ptr<detail::Suspension> waiter;
        bool closed = false;
    };

public:
    explicit Stream(std::size_t capacity) : core_(std::make_shared<Core>()) {
        core_->capacity = std::max<std::size_t>(capacity, 1);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    // A consumer still waiting gets the end of the stream.
    ~Stream() {
        core_->closed = true;
        if (const auto waiter = core_->waiter.lock()) {
            waiter->wake();
        }
    }

    void push(T value) {
        if (core_->buffer.size() == core_->capacity) {
            core_->buffer.pop_front();
        }
        core_->buffer.push_back(std::move(value));
        if (const auto waiter = core_->waiter.lock()) {
            waiter->wake();
        }
    }

    std::size_t buffered() const { return core_->buffer.size(); }

    class NextAwaiter {
    public:
        explicit NextAwaiter(std::shared_ptr<Core> core) : core_(std::move(core)) {}
        NextAwaiter(const NextAwaiter&) = delete;
        NextAwaiter& operator=(const NextAwaiter&) = delete;
        ~NextAwaiter() {
            if (wait_) {
                wait_->abandon();
            }
        }

        bool await_ready() const noexcept { return false; }

        template <class P>
        bool await_suspend(std::coroutine_handle<P> frame) {
            task_ = frame.promise().state;
            if (task_->cancelled || !core_->buffer.empty() || core_->closed) {
                return false;
            }
            assert(core_->waiter.expired() && "a stream has one consumer");
            wait_ = std::make_shared<detail::Suspension>(task_, frame, true);
            core_->waiter = wait_;
            wait_->onDetach([core = std::weak_ptr<Core>(core_)] {
                if (const auto alive = core.lock()) {
                    alive->waiter.reset();
                }
            });
            return true;
        }

        // The next element, or nothing once the consuming task is cancelled or the stream is gone.
        std::optional<T> await_resume() {
            if (task_->cancelled || core_->buffer.empty()) {
                return std::nullopt;
            }
            std::optional<T> value(std::move(core_->buffer.front()));
            core_->buffer.pop_front();
            return value;
        }

    private:
        std::shared_ptr<Core> core_;
        std::shared_ptr<detail::TaskState> task_;
        std::shared_ptr<detail::Suspension> wait_;
    };

    NextAwaiter next() { return NextAwaiter(core_); }

private:
    std::shared_ptr<Core> core_;
};

} // namespace quillmar
