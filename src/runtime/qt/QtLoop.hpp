#pragma once

// The program's loop over Qt's event loop: queued posts, precise timers, and file descriptors watched for
// readability (the X11 connection). Needs a QCoreApplication (or QApplication) on this thread.

#include "runtime/DescriptorWatcher.hpp"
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
    TimerId startTimer(Duration interval, bool repeating, Callback fn);

    std::unique_ptr<QObject> context_;
    std::uint64_t lastId_ = 0;
    std::unordered_map<TimerId, QTimer*> timers_;
    std::unordered_map<WatchId, QSocketNotifier*> watches_;
};

} // namespace quillmar
