#pragma once

// Coroutine tasks on the main loop.
//
// A Task<T> is lazy: nothing runs until it is awaited (as a child that shares the caller's cancellation) or
// spawned (as a new task the loop owns until it finishes). Either consumes it: a task runs at most once.
// spawn() starts the body on a later loop turn, never inline, and returns a TaskHandle that does not own the
// coroutine: dropping or replacing the handle neither cancels nor destroys it (ScopedTask.hpp is the owning
// handle that does). Cancellation sets a flag and wakes a pending sleep or stream wait; the coroutine
// resumes on a later turn and the code after the wait runs, so it must test isCancelled() and its own
// state. Nothing throws.
//
// A kept, cancellable task with a sleep (Sleep.hpp) and a weak guard on its owner (WeakGuard.hpp); never a
// lambda coroutine with captures, pass state as parameters:
//
//     Task<void> refreshSoon(WeakGuard alive, Coordinator* self) {
//         co_await sleep(std::chrono::milliseconds(150)); // ends early when cancelled
//         if (isCancelled() || !alive) co_return;
//         self->refresh();
//     }
//     updateTask = spawn(loop, refreshSoon(guard.weak(), this)); // later: updateTask.cancel();

#include "runtime/Loop.hpp"
#include "runtime/Suspension.hpp"

#include <cassert>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace quillmar {

template <class T = void>
class Task;

namespace detail {

struct PromiseBase {
    std::shared_ptr<TaskState> state;
    std::coroutine_handle<> continuation;

    std::suspend_always initial_suspend() noexcept { return {}; }

    // Set while the awaiting parent starts this child, so a child that finishes without suspending returns
    // to the parent by plain return instead of a nested resume.
    bool startedInline = false;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }

        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> frame) noexcept {
            PromiseBase& promise = frame.promise();
            if (promise.continuation) {
                return promise.startedInline ? std::noop_coroutine() : promise.continuation;
            }
            // A spawned task ends here: the loop lets go of it and its frame goes.
            const auto state = std::move(promise.state);
            state->done = true;
            state->loop->release(frame);
            frame.destroy();
            return std::noop_coroutine();
        }

        void await_resume() noexcept {}
    };

    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { std::terminate(); }
};

template <class T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    void return_value(T result) { value = std::move(result); }
    T take() { return std::move(*value); }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
    void take() noexcept {}
};

} // namespace detail

template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle frame) noexcept : frame_(frame) {}
    Task(Task&& other) noexcept : frame_(std::exchange(other.frame_, nullptr)) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            reset();
            frame_ = std::exchange(other.frame_, nullptr);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    // A task never awaited or spawned is dropped without running.
    ~Task() { reset(); }

    explicit operator bool() const noexcept { return static_cast<bool>(frame_); }

    // Owns the child until the awaiting expression ends, so the Task it came from is empty afterwards.
    struct Awaiter {
        Task task;
        bool await_ready() const noexcept { return false; }

        // The child runs at once; the parent suspends only when the child does. (Symmetric transfer alone is
        // not a guaranteed tail call in unoptimised builds, and a loop over quick children would overflow.)
        template <class P>
        bool await_suspend(std::coroutine_handle<P> parent) noexcept {
            const Handle child = task.frame_;
            auto& promise = child.promise();
            promise.state = parent.promise().state;
            promise.continuation = parent;
            promise.startedInline = true;
            child.resume();
            promise.startedInline = false;
            return !child.done();
        }

        T await_resume() { return task.frame_.promise().take(); }
    };

    // Runs the task as a child of the awaiting task, sharing its cancellation. Only an rvalue can be
    // awaited (`co_await work()`, `co_await std::move(task)`), so a task runs once; awaiting an empty or
    // already awaited one is a programming error.
    Awaiter operator co_await() && noexcept {
        assert(frame_ && "awaiting an empty Task, or one already awaited");
        return Awaiter{std::move(*this)};
    }

    // Hands the frame to a new owner (spawn).
    Handle release() noexcept { return std::exchange(frame_, nullptr); }

private:
    void reset() noexcept {
        if (frame_) {
            frame_.destroy();
            frame_ = nullptr;
        }
    }

    Handle frame_;
};

namespace detail {

template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}

inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

} // namespace detail

// Refers to a spawned task without owning it. An empty handle answers false and ignores cancel().
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<detail::TaskState> state) : state_(std::move(state)) {}

    void cancel();
    bool isCancelled() const { return state_ && state_->cancelled; }
    bool isDone() const { return state_ && state_->done; }
    explicit operator bool() const { return static_cast<bool>(state_); }

    // The same task.
    friend bool operator==(const TaskHandle&, const TaskHandle&) = default;

private:
    std::shared_ptr<detail::TaskState> state_;
};

// Starts `task` on a later turn of `loop`, which keeps it until it finishes.
TaskHandle spawn(Loop& loop, Task<void> task);

// Whether the task running this code (or the task that awaits it) was cancelled; false outside a task.
bool isCancelled();

} // namespace quillmar
