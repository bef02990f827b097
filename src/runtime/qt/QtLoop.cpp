#include "runtime/qt/QtLoop.hpp"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>

namespace quillmar {

namespace {

// Qt timers take whole milliseconds; round up so a wait never ends early.
int milliseconds(Duration d) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(d, Duration::zero())).count();
    return static_cast<int>(std::min<std::int64_t>(ms, std::numeric_limits<int>::max()));
}

} // namespace

QtLoop::QtLoop() : context_(std::make_unique<QObject>()), wake_(new QTimer(context_.get())) {
    wake_->setSingleShot(true);
    wake_->setTimerType(Qt::PreciseTimer);
    QObject::connect(wake_, &QTimer::timeout, context_.get(), [this] { runNext(); });
}

QtLoop::~QtLoop() {
    destroyTasks();
    // Deleting the context drops the wake-up timer, so the events still queued never run, and the notifiers.
    context_.reset();
}

TimePoint QtLoop::now() const {
    return Clock::now();
}

void QtLoop::post(Callback fn) {
    schedule(now(), Duration::zero(), std::move(fn));
}

void QtLoop::postFromAnyThread(Callback fn) {
    // Qt's own queue is the one that takes events from any thread; it hands them to ours.
    QMetaObject::invokeMethod(
        context_.get(), [this, fn = std::move(fn)]() mutable { post(std::move(fn)); }, Qt::QueuedConnection);
}

TimerId QtLoop::postAfter(Duration delay, Callback fn) {
    return schedule(now() + std::max(delay, Duration::zero()), Duration::zero(), std::move(fn));
}

TimerId QtLoop::postRepeating(Duration interval, Callback fn) {
    // A zero interval would fire on every pass of the event loop.
    const Duration step = std::max(interval, Duration(std::chrono::milliseconds(1)));
    return schedule(now() + step, step, std::move(fn));
}

void QtLoop::cancelTimer(TimerId id) {
    // The wake-up may now come early for the next event; runNext() then finds nothing due and re-arms.
    queue_.cancel(id);
}

TimerId QtLoop::schedule(TimePoint due, Duration interval, Callback fn) {
    const TimerId id = queue_.add(due, interval, std::move(fn));
    // Only an event that became the earliest moves the wake-up.
    if (queue_.nextDue() == due || !wake_->isActive()) {
        arm();
    }
    return id;
}

void QtLoop::runNext() {
    const TimePoint at = now();
    auto event = queue_.take(at, at);
    // Armed again before the event runs, so a nested event loop inside it still serves the queue.
    arm();
    if (event) {
        event->fn();
    }
}

void QtLoop::arm() {
    const auto due = queue_.nextDue();
    if (!due) {
        wake_->stop();
        return;
    }
    wake_->start(milliseconds(*due - now()));
}

WatchId QtLoop::watchReadable(int fd, Callback fn) {
    if (fd < 0) {
        return 0;
    }
    const WatchId id = ++lastWatch_;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, context_.get());
    QObject::connect(notifier, &QSocketNotifier::activated, context_.get(), [fn = std::move(fn)] { fn(); });
    watches_.emplace(id, notifier);
    return id;
}

void QtLoop::stopWatching(WatchId id) {
    const auto found = watches_.find(id);
    if (found == watches_.end()) {
        return;
    }
    QSocketNotifier* notifier = found->second;
    watches_.erase(found);
    notifier->setEnabled(false);
    notifier->deleteLater();
}

void QtLoop::runFor(Duration d) {
    QEventLoop events;
    QTimer::singleShot(milliseconds(d), Qt::PreciseTimer, &events, &QEventLoop::quit);
    events.exec();
}

bool QtLoop::runUntil(const std::function<bool()>& done, Duration limit) {
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(milliseconds(limit));
    QEventLoop events;
    while (!done() && deadline.isActive()) {
        events.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return done();
}

} // namespace quillmar
