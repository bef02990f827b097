#pragma once

// Collects the exit status of the processes we started, so none stays a zombie, without blocking the
// loop.
//
// It polls each of our own children with waitpid(pid, WNOHANG) from one loop timer that runs only while
// one is alive. The alternatives were worse here: a SIGCHLD handler is process-wide and would compete
// with any other code waiting for its own children; a pidfd needs a descriptor watcher, which the
// virtual loop of the tests does not have; a double fork would fork a process that has threads. One
// system call per child per interval is nothing, and a finished child waits at most one interval.

#include "runtime/Loop.hpp"

#include <sys/types.h>
#include <vector>

namespace quillmar {

class ChildReaper {
public:
    explicit ChildReaper(Loop& loop, Duration interval = std::chrono::seconds(1));
    ~ChildReaper();
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;

    // Takes a child of this process to reap once it ends.
    void watch(pid_t pid);

private:
    void poll();

    Loop& loop_;
    Duration interval_;
    std::vector<pid_t> children_;
    TimerId timer_ = 0;
};

} // namespace quillmar
