#pragma once

// The program's loop over Qt's event loop: posts and timers in the order of Loop.hpp, and file descriptors
// watched for readability (the X11 connection). Needs a QCoreApplication (or QApplication) on this thread.
//
// Posts and timers share one queue, served by a single precise Qt timer armed for the earliest due event:
// Qt orders its own posted events and zero timers differently, and that order would differ from the
// virtual loop's the tests run on. One event runs per firing, so input, sockets and nested event loops
// (modal dialogs) are served between them.

#include "runtime/DescriptorWatcher.hpp"
#include "runtime/EventQueue.hpp"
#include "runtime/Loop.hpp"

#include <cstdint>
#include <memory>
#include <unordered_map>

class QObject;
class QSocketNotifier;
class QTimer;

namespace quillmar {

class QtLoop final : public Loop, public DescriptorWatcher {
public:
    QtLoop();
    ~QtLoop() override;

    TimePoint now() const override;
    void post(Callback fn) override;
    void postFromAnyThread(Callback fn) override;
    TimerId postAfter(Duration delay, Callback fn) override;
    TimerId postRepeating(Duration interval, Callback fn) override;
    void cancelTimer(TimerId id) override;

    WatchId watchReadable(int fd, Callback fn) override;
    void stopWatching(WatchId id) override;

    // Runs Qt's event loop for `d` of real time (tests and tools; the program uses exec()).
    void runFor(Duration d);

    // Runs Qt's event loop until `done` answers true or `limit` passes; answers `done()`.
    bool runUntil(const std::function<bool()>& done, Duration limit);

private:
    TimerId schedule(TimePoint due, Duration interval, Callback fn);
    void runNext();
    void arm();

    std::unique_ptr<QObject> context_;
    QTimer* wake_ = nullptr; // owned by context_
    EventQueue queue_;
    WatchId lastWatch_ = 0;
    std::unordered_map<WatchId, QSocketNotifier*> watches_;
};

} // namespace quillmar
