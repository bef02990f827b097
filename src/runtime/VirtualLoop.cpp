#include "runtime/VirtualLoop.hpp"

namespace quillmar {

VirtualLoop::~VirtualLoop() {
    destroyTasks();
}

void VirtualLoop::post(Callback fn) {
    schedule(now_, Duration::zero(), std::move(fn));
}

TimerId VirtualLoop::postAfter(Duration delay, Callback fn) {
    return schedule(now_ + std::max(delay, Duration::zero()), Duration::zero(), std::move(fn));
}

TimerId VirtualLoop::postRepeating(Duration interval, Callback fn) {
    // A zero interval would spin forever at one instant.
    const Duration step = std::max(interval, Duration(1));
    return schedule(now_ + step, step, std::move(fn));
}

void VirtualLoop::cancelTimer(TimerId id) {
    const auto found = keys_.find(id);
    if (found == keys_.end()) {
        return;
    }
    const auto event = queue_.find(found->second);
    if (event->second.interval == Duration::zero()) {
        --oneShots_;
    }
    queue_.erase(event);
    keys_.erase(found);
}

TimerId VirtualLoop::schedule(TimePoint due, Duration interval, Callback fn) {
    const TimerId id = ++lastId_;
    const Key key{due, ++sequence_};
    queue_.emplace(key, Event{id, interval, std::move(fn)});
    keys_.emplace(id, key);
    if (interval == Duration::zero()) {
        ++oneShots_;
    }
    return id;
}

bool VirtualLoop::runNextDueBy(TimePoint limit) {
    if (queue_.empty() || queue_.begin()->first.first > limit) {
        return false;
    }
    auto node = queue_.extract(queue_.begin());
    Event& event = node.mapped();
    now_ = std::max(now_, node.key().first);
    keys_.erase(event.id);
    if (event.interval == Duration::zero()) {
        --oneShots_;
        event.fn();
        return true;
    }
    // Re-arm before running, so the callback can cancel its own timer.
    const Key next{now_ + event.interval, ++sequence_};
    keys_.emplace(event.id, next);
    Callback fn = event.fn;
    queue_.emplace(next, std::move(event));
    fn();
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
    while (oneShots_ > 0 && runNextDueBy(TimePoint::max())) {
    }
}

void VirtualLoop::runUntilIdle(Duration limit) {
    const TimePoint end = now_ + limit;
    while (oneShots_ > 0 && runNextDueBy(end)) {
    }
}

bool VirtualLoop::runUntil(const std::function<bool()>& done, Duration limit) {
    const TimePoint end = now_ + limit;
    while (!done() && runNextDueBy(end)) {
    }
    return done();
}

void VirtualLoop::runFor(Duration d) {
    const TimePoint end = now_ + d;
    while (runNextDueBy(end)) {
    }
    now_ = std::max(now_, end);
}

void VirtualLoop::advance(Duration d) {
    now_ += d;
    // Overdue events run at the new time; a repeating timer re-arms from there, so missed intervals
    // collapse into one firing, as a real timer's do after a stall.
    runReady();
}

} // namespace quillmar
