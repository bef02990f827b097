/*
 * Parks a coroutine frame and resumes it through the loop of its task. Waking, by an event or by
 * cancellation, clears the pending flag, undoes the registration and posts the resume. A
 * thread-local pointer to the task is set around each resume, so questions about the current task
 * are answered for the right one.
 */
#include "runtime/Suspension.hpp"

#include <utility>

namespace quillmar::detail {

namespace {
thread_local TaskState* runningTask = nullptr;
} // namespace

TaskState* currentTask() {
    return runningTask;
}

void resumeIn(TaskState* task, std::coroutine_handle<> frame) {
    TaskState* const outer = runningTask;
    runningTask = task;
    frame.resume();
    runningTask = outer;
}

Suspension::Suspension(std::shared_ptr<TaskState> task, std::coroutine_handle<> frame, bool cancellable)
    : task_(std::move(task)), frame_(frame) {
    if (cancellable) {
        task_->wait = this;
    }
}

Suspension::~Suspension() {
    if (task_ && task_->wait == this) {
        task_->wait = nullptr;
    }
}

void Suspension::disarm() {
    if (task_ && task_->wait == this) {
        task_->wait = nullptr;
    }
    if (detach_) {
        auto detach = std::move(detach_);
        detach_ = nullptr;
        detach();
    }
}

void Suspension::wake(bool byCancellation) {
    if (!pending_) {
        return;
    }
    pending_ = false;
    byCancellation_ = byCancellation;
    disarm();
    // The posted callback keeps the wait alive until its turn. If abandon() runs in between, the
    // frame is null by then and nothing is resumed.
    task_->loop->post([self = shared_from_this()] {
        if (!self->frame_) {
            return;
        }
        const auto frame = std::exchange(self->frame_, nullptr);
        resumeIn(self->task_.get(), frame);
    });
}

void Suspension::abandon() {
    pending_ = false;
    frame_ = nullptr;
    disarm();
}

} // namespace quillmar::detail
