#pragma once

// Machinery shared by the awaitables: the state a spawned task and its awaited children share, and one
// suspended wait of such a task.

#include "runtime/Loop.hpp"

#include <coroutine>
#include <functional>
#include <memory>

namespace quillmar::detail {

class Suspension;

struct TaskState {
    Loop* loop = nullptr;
    bool cancelled = false;
    bool done = false;
    // The wait that cancellation must cut short, if the task is suspended in one.
    Suspension* wait = nullptr;
};

// The task whose code is running right now, or null outside any task.
TaskState* currentTask();

// Resumes `frame` as part of `task`, so isCancelled() inside it answers for that task.
void resumeIn(TaskState* task, std::coroutine_handle<> frame);

// One suspended wait: it resumes its frame exactly once, on a later loop turn, when its event fires or
// (when cancellable) when the task is cancelled. Never inline, so whoever fired or cancelled finishes first.
class Suspension : public std::enable_shared_from_this<Suspension> {
public:
    Suspension(std::shared_ptr<TaskState> task, std::coroutine_handle<> frame, bool cancellable);
    Suspension(const Suspension&) = delete;
    Suspension& operator=(const Suspension&) = delete;
    ~Suspension();

    // What undoes the registration that would wake it (a timer, a stream's waiter slot); run once.
    void onDetach(std::function<void()> fn) { detach_ = std::move(fn); }

    void wake(bool byCancellation = false);

    // A timer's callback that wakes this wait, and does nothing once the wait is gone.
    Callback waker() {
        return [wait = weak_from_this()] {
            if (const auto alive = wait.lock()) {
                alive->wake();
            }
        };
    }

    // The awaiting frame is being destroyed: never resume it.
    void abandon();

    bool wokenByCancellation() const { return byCancellation_; }

private:
    void disarm();

    std::shared_ptr<TaskState> task_;
    std::coroutine_handle<> frame_;
    std::function<void()> detach_;
    bool pending_ = true;
    bool byCancellation_ = false;
};

} // namespace quillmar::detail
