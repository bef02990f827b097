/*
 * Turns logind's sleep signal into a plain callback: the constructor subscribes a private QObject
 * on the system bus, its slot passes on the wake-up alone, and the destructor unsubscribes before
 * that object goes.
 */
#include "program/SleepWatch.hpp"

#include <QDBusConnection>
#include <QObject>

namespace quillmar {

namespace {

// The signal arrives through a slot, which needs a meta-object of its own.
class SleepSignalReceiver final : public QObject {
    Q_OBJECT
public:
    explicit SleepSignalReceiver(std::function<void()> woke) : woke_(std::move(woke)) {}

public slots:
    void prepareForSleep(bool sleeping) {
        // The signal comes with true just before sleep, which is dropped, and with false after
        // waking, which runs the callback.
        if (!sleeping && woke_)
            woke_();
    }

private:
    std::function<void()> woke_;
};

} // namespace

// Keeps Qt types out of the header.
struct SleepWatch::Receiver {
    explicit Receiver(std::function<void()> woke) : receiver(std::move(woke)) {}
    SleepSignalReceiver receiver;
};

SleepWatch::SleepWatch(std::function<void()> woke) : receiver_(std::make_unique<Receiver>(std::move(woke))) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    // SLOT() names the slot as text: renaming it there or above still compiles, but the connection
    // then fails at run time.
    watching_ =
        bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                    &receiver_->receiver, SLOT(prepareForSleep(bool)));
}

SleepWatch::~SleepWatch() {
    if (!watching_)
        return;
    // These arguments must match the connect call's, or the subscription is not found.
    QDBusConnection::systemBus().disconnect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
        &receiver_->receiver, SLOT(prepareForSleep(bool)));
}

} // namespace quillmar

#include "SleepWatch.moc"
