#pragma once

// Runs a view's sync once on a later loop turn, however many published values changed before then,
// so a command that publishes five values costs one sync and no sync runs inside a publisher.

#include "runtime/Published.hpp"
#include "runtime/Subscription.hpp"

#include <QTimer>

#include <functional>
#include <vector>

namespace quillmar {

class CoalescedSync {
public:
    // `context` owns the timer: no sync runs once it is gone.
    CoalescedSync(QObject& context, std::function<void()> sync);

    template <class T>
    void watch(Published<T>& value) {
        watches_.push_back(value.subscribe([this](const T&) { schedule(); }));
    }
    void watch(Subscription subscription) { watches_.push_back(std::move(subscription)); }

    void schedule();
    // A pending sync, or a fresh one, at once.
    void runNow();
    bool pending() const { return timer_->isActive(); }

private:
    std::function<void()> sync_;
    QTimer* timer_;
    std::vector<Subscription> watches_;
};

} // namespace quillmar
