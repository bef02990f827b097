#pragma once

// The events waiting on a loop, in the order every loop runs them: by due time, and those due at the same
// instant in the order they were posted. Posted work is due the instant it is posted, so it runs behind
// earlier posts and behind delayed calls that fell due before it was posted. Both loops schedule through
// this one queue so their order cannot drift apart.

#include "runtime/Loop.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

namespace quillmar {

class EventQueue {
public:
    struct Due {
        TimePoint due;
        Callback fn;
    };

    // `interval` zero: one-shot; otherwise repeating, first due at `due`.
    TimerId add(TimePoint due, Duration interval, Callback fn);

    // Harmless for an id that already ran or was cancelled.
    void cancel(TimerId id);

    // Takes the earliest event when it is due by `limit`. A repeating event stays queued for its next turn,
    // one interval after this one, or one interval after `now` when the loop fell behind (missed turns
    // collapse into one). Re-armed before it runs, so its callback can cancel it.
    std::optional<Due> take(TimePoint limit, TimePoint now);

    std::optional<TimePoint> nextDue() const;

    // Events waiting, repeating ones excluded.
    std::size_t oneShots() const { return oneShots_; }
    std::size_t repeating() const { return events_.size() - oneShots_; }

private:
    struct Event {
        TimerId id;
        Duration interval; // zero for a one-shot event
        Callback fn;
    };
    using Key = std::pair<TimePoint, std::uint64_t>;

    void insert(Key key, Event event);

    std::uint64_t sequence_ = 0;
    TimerId lastId_ = 0;
    std::size_t oneShots_ = 0;
    std::map<Key, Event> events_;
    std::unordered_map<TimerId, Key> keys_;
};

} // namespace quillmar
