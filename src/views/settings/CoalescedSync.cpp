/*
 * Defers the sync through a zero-interval, single-shot timer, which fires once control is back in
 * the event loop.
 */
#include "views/settings/CoalescedSync.hpp"

namespace quillmar {

CoalescedSync::CoalescedSync(QObject& context, std::function<void()> sync)
    : sync_(std::move(sync)), timer_(new QTimer(&context)) {
    timer_->setSingleShot(true);
    timer_->setInterval(0);
    QObject::connect(timer_, &QTimer::timeout, &context, [this] { sync_(); });
}

void CoalescedSync::schedule() {
    if (!timer_->isActive())
        timer_->start();
}

void CoalescedSync::runNow() {
    // Stopped first, so a pending timeout does not repeat the sync.
    timer_->stop();
    sync_();
}

} // namespace quillmar
