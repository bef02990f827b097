/*
 * Runs queued callbacks against a clock that moves only when an event is taken or a caller lets
 * time pass. Posts, delays and repeats share one queue. The run methods go through runNextDueBy(),
 * which first moves in the callbacks from other threads, then takes an event due by the limit and
 * sets the clock before calling it.
 */
#include "runtime/VirtualLoop.hpp"

#include <algorithm>

namespace quillmar {

VirtualLoop::~VirtualLoop() {
    destroyTasks();
}

void VirtualLoop::post(Callback fn) {
    queue_.add(now_, Duration::zero(), std::move(fn));
}

void VirtualLoop::postFromAnyThread(Callback fn) {
    std::lock_guard lock(inboxMutex_);
    inbox_.push_back(std::move(fn));
}

void VirtualLoop::collect() {
    std::vector<Callback> arrived;
    {
        std::lock_guard lock(inboxMutex_);
        arrived.swap(inbox_);
    }
    for (Callback& fn : arrived)
        post(std::move(fn));
}

bool VirtualLoop::hasOneShots() {
    collect();
    return queue_.oneShots() > 0;
}

TimerId VirtualLoop::postAfter(Duration delay, Callback fn) {
    return queue_.add(now_ + std::max(delay, Duration::zero()), Duration::zero(), std::move(fn));
}

TimerId VirtualLoop::postRepeating(Duration interval, Callback fn) {
    // A zero interval would spin forever at one instant.
    const Duration step = std::max(interval, Duration(1));
    return queue_.add(now_ + step, step, std::move(fn));
}

void VirtualLoop::cancelTimer(TimerId id) {
    queue_.cancel(id);
}

bool VirtualLoop::runNextDueBy(TimePoint limit) {
    collect();
    auto event = queue_.take(limit, now_);
    if (!event) {
        return false;
    }
    // An event that is overdue after advance() must not turn the clock back: due at 4 with the
    // clock at 10, it runs at 10.
    now_ = std::max(now_, event->due);
    event->fn();
    return true;
}

bool VirtualLoop::runOnce() {
    return runNextDueBy(now_);
}

void VirtualLoop::runReady() {
    while (runNextDueBy(now_)) {
    }
}

void VirtualLoop::runUntilIdle() {
    while (hasOneShots() && runNextDueBy(TimePoint::max())) {
    }
}

void VirtualLoop::runUntilIdle(Duration limit) {
    const TimePoint end = now_ + limit;
    while (hasOneShots() && runNextDueBy(end)) {
    }
}

bool VirtualLoop::runUntil(const std::function<bool()>& done, Duration limit) {
    const TimePoint end = now_ + limit;
    // The condition is tested before each event, so one that already holds runs nothing.
    while (!done() && runNextDueBy(end)) {
    }
    return done();
}

void VirtualLoop::runFor(Duration d) {
    const TimePoint end = now_ + d;
    while (runNextDueBy(end)) {
    }
    // With events at 3 and 7 and an end of 10, the loop leaves the clock at 7.
    now_ = std::max(now_, end);
}

void VirtualLoop::advance(Duration d) {
    now_ += d;
    // Overdue events run at the new time; missed intervals of a repeating timer collapse into one firing,
    // as a real timer's do after a stall.
    runReady();
}

} // namespace quillmar
