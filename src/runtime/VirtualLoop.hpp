#pragma once

// A loop in virtual time for tests: nothing waits for the wall clock, and events run in the order of
// Loop.hpp, so every run is reproducible.

#include "runtime/EventQueue.hpp"
#include "runtime/Loop.hpp"

#include <mutex>
#include <vector>

namespace quillmar {

class VirtualLoop final : public Loop {
public:
    VirtualLoop() = default;
    ~VirtualLoop() override;

    TimePoint now() const override { return now_; }
    void post(Callback fn) override;
    // Waits until the loop next runs or looks for events.
    void postFromAnyThread(Callback fn) override;
    TimerId postAfter(Duration delay, Callback fn) override;
    TimerId postRepeating(Duration interval, Callback fn) override;
    void cancelTimer(TimerId id) override;

    // Runs one event that is due now; false when none is.
    bool runOnce();

    // Runs the earliest event, moving the clock to it; false when nothing is scheduled.
    bool runNext() { return runNextDueBy(TimePoint::max()); }

    // Runs everything due now, including what those events post for now, without moving the clock.
    void runReady();

    // Runs events in time order until only repeating timers remain (they alone would keep the loop busy
    // forever). Repeating timers that fall due on the way fire.
    void runUntilIdle();

    // The same, but stops at `limit` from now, so a loop kept busy by chained delays still returns.
    void runUntilIdle(Duration limit);

    // Runs events in time order until `done` answers true, or until the next event lies beyond `limit` from
    // now; answers `done()`. For "run until the refresh finished" without guessing how long it takes.
    bool runUntil(const std::function<bool()>& done, Duration limit);

    // Lets `d` pass, running each event at its own instant; the clock ends exactly `d` later.
    void runFor(Duration d);

    // Jumps the clock by `d` at once and then runs what is due, late, in due order: a stalled main thread.
    // A repeating timer fires once for the missed intervals.
    void advance(Duration d);

    // Events waiting, repeating timers excluded.
    std::size_t pendingEvents() const { return queue_.oneShots(); }
    std::size_t repeatingTimers() const { return queue_.repeating(); }

private:
    bool runNextDueBy(TimePoint limit);
    // Posts what other threads handed in, in the order they did.
    void collect();
    bool hasOneShots();

    TimePoint now_{};
    EventQueue queue_;
    std::mutex inboxMutex_;
    std::vector<Callback> inbox_;
};

} // namespace quillmar
