/*
 * Sorts waiting events by due time, then sequence number, while a second map leads from id to that
 * key for cancelling. Both maps change together. A taken repeating event returns under its old id
 * with a new key.
 */
#include "runtime/EventQueue.hpp"

#include <algorithm>

namespace quillmar {

TimerId EventQueue::add(TimePoint due, Duration interval, Callback fn) {
    const TimerId id = ++lastId_;
    if (interval == Duration::zero()) {
        ++oneShots_;
    }
    insert({due, ++sequence_}, Event{id, interval, std::move(fn)});
    return id;
}

void EventQueue::insert(Key key, Event event) {
    keys_.emplace(event.id, key);
    events_.emplace(key, std::move(event));
}

void EventQueue::cancel(TimerId id) {
    const auto found = keys_.find(id);
    if (found == keys_.end()) {
        return;
    }
    const auto event = events_.find(found->second);
    if (event->second.interval == Duration::zero()) {
        --oneShots_;
    }
    events_.erase(event);
    keys_.erase(found);
}

std::optional<EventQueue::Due> EventQueue::take(TimePoint limit, TimePoint now) {
    if (events_.empty() || events_.begin()->first.first > limit) {
        return std::nullopt;
    }
    auto node = events_.extract(events_.begin());
    const TimePoint due = node.key().first;
    Event& event = node.mapped();
    // Must precede the re-insert: emplace would keep the stale key for this id.
    keys_.erase(event.id);
    if (event.interval == Duration::zero()) {
        --oneShots_;
        return Due{due, std::move(event.fn)};
    }
    const TimePoint ranAt = std::max(now, due);
    TimePoint next = due + event.interval;
    // Due at 0 with interval 10: run at 4, next is 10; run at 35, next is 45, not 10.
    if (next <= ranAt) {
        next = ranAt + event.interval;
    }
    // Copied, since the queued event keeps its own for later turns.
    Callback fn = event.fn;
    insert({next, ++sequence_}, std::move(event));
    return Due{due, std::move(fn)};
}

std::optional<TimePoint> EventQueue::nextDue() const {
    if (events_.empty()) {
        return std::nullopt;
    }
    return events_.begin()->first.first;
}

} // namespace quillmar
