#pragma once

// The main loop every part of the program runs on: one thread, callbacks posted in order, timers on a
// monotonic clock. A loop also owns the coroutines spawned on it until they finish.
//
// Order, the same on every loop (EventQueue.hpp): events run by due time, and those due at the same instant
// in the order they were posted. Posted work is due the instant it is posted, and so is a delayed call
// with a zero (or negative) delay: the two are one first-in, first-out line. A delayed call that fell due
// before some work was posted runs before that work.

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <unordered_set>

namespace quillmar {

// CLOCK_MONOTONIC: it does not advance while the machine sleeps, which only stretches a delay that spans a
// suspend; the delays used here are well under a second.
using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Duration = std::chrono::nanoseconds;

using Callback = std::function<void()>;

// Identifies a pending delayed or repeating call; 0 is never issued.
using TimerId = std::uint64_t;

class Loop {
public:
    Loop() = default;
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;
    virtual ~Loop();

    virtual TimePoint now() const = 0;

    // Runs `fn` on a later turn, after everything posted before it.
    virtual void post(Callback fn) = 0;

    // The one call that is safe from any thread: runs `fn` on the loop's thread, on a later turn, after
    // what the same thread handed in before. The loop must outlive the threads that call it.
    virtual void postFromAnyThread(Callback fn) = 0;

    // Runs `fn` once, `delay` from now, unless cancelled first. A zero delay queues it like post().
    virtual TimerId postAfter(Duration delay, Callback fn) = 0;

    // Runs `fn` every `interval` until cancelled.
    virtual TimerId postRepeating(Duration interval, Callback fn) = 0;

    // Harmless for an id that already fired or was cancelled.
    virtual void cancelTimer(TimerId id) = 0;

    // The loop keeps a spawned coroutine alive until it finishes (see Task.hpp).
    void adopt(std::coroutine_handle<> frame) { frames_.insert(frame.address()); }
    void release(std::coroutine_handle<> frame) { frames_.erase(frame.address()); }
    std::size_t liveTasks() const { return frames_.size(); }

protected:
    // Destroys the coroutines that have not finished. Implementations call it first in their destructor,
    // while their timers can still be cancelled by the frames' cleanup.
    void destroyTasks();

private:
    std::unordered_set<void*> frames_;
};

} // namespace quillmar
