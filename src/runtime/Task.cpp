/*
 * Hands a coroutine frame to the loop and posts its first resume, with one TaskState shared by
 * frame and handle; cancelling sets the flag there and wakes the wait recorded in it, if there is
 * one.
 */
#include "runtime/Task.hpp"

namespace quillmar {

void TaskHandle::cancel() {
    if (!state_ || state_->done || state_->cancelled) {
        return;
    }
    state_->cancelled = true;
    if (state_->wait) {
        state_->wait->wake(true);
    }
}

TaskHandle spawn(Loop& loop, Task<void> task) {
    const auto frame = task.release();
    if (!frame) {
        return {};
    }
    auto state = std::make_shared<detail::TaskState>();
    state->loop = &loop;
    frame.promise().state = state;
    loop.adopt(frame);
    loop.post([state, frame] { detail::resumeIn(state.get(), frame); });
    return TaskHandle(std::move(state));
}

bool isCancelled() {
    const detail::TaskState* task = detail::currentTask();
    return task && task->cancelled;
}

} // namespace quillmar
