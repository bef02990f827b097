#pragma once

// A timer that calls its callback every interval on the loop until invalidated or destroyed. (A one-shot
// delayed call is Loop::postAfter, cancelled with Loop::cancelTimer.)

#include "runtime/Loop.hpp"

#include <utility>

namespace quillmar {

class RepeatingTimer {
public:
    RepeatingTimer() = default;
    RepeatingTimer(Loop& loop, Duration interval, Callback fn)
        : loop_(&loop), id_(loop.postRepeating(interval, std::move(fn))) {}
    RepeatingTimer(RepeatingTimer&& other) noexcept
        : loop_(std::exchange(other.loop_, nullptr)), id_(std::exchange(other.id_, 0)) {}
    RepeatingTimer& operator=(RepeatingTimer&& other) noexcept {
        if (this != &other) {
            invalidate();
            loop_ = std::exchange(other.loop_, nullptr);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;
    ~RepeatingTimer() { invalidate(); }

    // Stops it for good; safe from inside its own callback and when already stopped.
    void invalidate() {
        if (loop_ && id_ != 0) {
            loop_->cancelTimer(std::exchange(id_, 0));
        }
    }

    bool isValid() const { return id_ != 0; }

private:
    Loop* loop_ = nullptr;
    TimerId id_ = 0;
};

} // namespace quillmar
