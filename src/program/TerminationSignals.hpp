#pragma once

// SIGTERM, SIGINT and SIGHUP (unless ignored from the start, as under nohup) end the program through
// its normal path, so that what it saves is saved. The handler only writes the signal's
// number to a pipe; the main loop reads it and runs the callback, so nothing but that write happens
// inside the handler.
//
// Install the handlers as early as possible (a signal before watch() waits in the pipe); watch() needs
// the Qt application object. One instance per process.

#include <functional>
#include <memory>

namespace quillmar {

class TerminationSignals {
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether the handlers are in place.
    bool installed() const { return installed_; }
    // From now on, each signal calls `handler` with its number on the main loop.
    void watch(std::function<void(int)> handler);

private:
    struct Notifier;

    bool installed_ = false;
    bool hangUpHandled_ = false;
    std::unique_ptr<Notifier> notifier_;
    std::function<void(int)> handler_;
};

} // namespace quillmar
