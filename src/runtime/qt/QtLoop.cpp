#include "runtime/qt/QtLoop.hpp"

#include <QCoreApplication>
#include <QEventLoop>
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

QtLoop::QtLoop() : context_(std::make_unique<QObject>()) {}

QtLoop::~QtLoop() {
    destroyTasks();
    // Deleting the context drops the posts still queued for it, and the timers and notifiers it parents.
    context_.reset();
}

TimePoint QtLoop::now() const {
    return Clock::now();
}

void QtLoop::post(Callback fn) {
    QMetaObject::invokeMethod(context_.get(), std::move(fn), Qt::QueuedConnection);
}

TimerId QtLoop::postAfter(Duration delay, Callback fn) {
    return startTimer(delay, false, std::move(fn));
}

TimerId QtLoop::postRepeating(Duration interval, Callback fn) {
    // A zero interval would fire on every pass of the event loop.
    return startTimer(std::max(interval, Duration(std::chrono::milliseconds(1))), true, std::move(fn));
}

TimerId QtLoop::startTimer(Duration interval, bool repeating, Callback fn) {
    const TimerId id = ++lastId_;
    auto* timer = new QTimer(context_.get());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    QObject::connect(timer, &QTimer::timeout, context_.get(), [this, id, repeating, fn = std::move(fn)] {
        if (!repeating) {
            cancelTimer(id);
        }
        fn();
    });
    timers_.emplace(id, timer);
    timer->start(milliseconds(interval));
    return id;
}

void QtLoop::cancelTimer(TimerId id) {
    const auto found = timers_.find(id);
    if (found == timers_.end()) {
        return;
    }
    QTimer* timer = found->second;
    timers_.erase(found);
    timer->stop();
    // It may be running its own callback right now.
    timer->deleteLater();
}

WatchId QtLoop::watchReadable(int fd, Callback fn) {
    if (fd < 0) {
        return 0;
    }
    const WatchId id = ++lastId_;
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
