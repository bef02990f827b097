#pragma once

// An owning handle to a spawned task: destroying it or giving it another task cancels the task it held.
// For objects that own background work (a lazily created monitor's sampling task): their destructor then
// stops the work without each of them remembering to. A plain TaskHandle stays the choice where a task must
// outlive its handle or be replaced without cancelling.
//
//     ScopedTask promotion;
//     promotion = spawn(loop, promoteLater(guard.weak(), this)); // cancels the previous one
//
// Cancelling follows TaskHandle::cancel(): the task resumes on a later turn and runs the code after its
// wait, so the owner's weak guard still has to be tested there.

#include "runtime/Task.hpp"

#include <utility>

namespace quillmar {

class ScopedTask {
public:
    ScopedTask() = default;
    // Implicit, so `scoped = spawn(loop, work());` reads like assigning a TaskHandle.
    ScopedTask(TaskHandle task) : task_(std::move(task)) {}
    ScopedTask(ScopedTask&& other) noexcept : task_(std::exchange(other.task_, {})) {}
    ScopedTask& operator=(ScopedTask&& other) noexcept {
        // Taking over the task it already holds is no replacement.
        if (task_ != other.task_) {
            cancel();
        }
        task_ = std::exchange(other.task_, {});
        return *this;
    }
    ScopedTask(const ScopedTask&) = delete;
    ScopedTask& operator=(const ScopedTask&) = delete;
    ~ScopedTask() { cancel(); }

    // Cancels the task and lets go of it.
    void cancel() { std::exchange(task_, {}).cancel(); }

    // Whether it holds a task that has not finished (a cancelled task runs until its code after the wait
    // ends).
    bool isRunning() const { return task_ && !task_.isDone(); }

    // Whether it holds a task, finished or not.
    explicit operator bool() const { return static_cast<bool>(task_); }

    const TaskHandle& handle() const { return task_; }

private:
    TaskHandle task_;
};

} // namespace quillmar
