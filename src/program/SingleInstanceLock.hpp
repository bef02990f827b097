#pragma once

// The right to be the one instance: an exclusive lock on a file beside the instance socket, held while
// this object lives. Only its holder may replace the socket, so two starts can never both find nobody
// listening and bind in turn. The kernel releases it however the process ends, and processes the program
// starts do not inherit it. The file stays when the lock goes: removing it would let a start lock a file
// that the next start no longer finds. It carries the sticky bit, which keeps clean-ups of the runtime
// folder from taking it however long it goes unread.

#include <string>
#include <sys/types.h>

namespace quillmar {

class InstanceLock {
public:
    enum class Outcome {
        taken,         // this process holds it now
        heldElsewhere, // another process holds it
        failed,        // neither: see error()
    };

    // The lock file that goes with the socket at `socketPath`.
    static std::string pathFor(const std::string& socketPath) { return socketPath + ".lock"; }

    explicit InstanceLock(std::string path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries once, without waiting; creates the file, owner-only, when there is none.
    Outcome take();
    // Holds the file that is at the path now: when the one this process holds was removed or replaced,
    // takes the one there as take() does, and keeps the old one until that succeeds.
    Outcome keep();
    // The process that holds the lock file at the path, as the kernel lists it; 0 when there is none or it
    // cannot be told (a process of another pid namespace).
    pid_t holder() const;

    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    Outcome lock(int& fd);
    bool inPlace() const;
    void close();
    std::string notOurs() const;

    std::string path_;
    std::string error_;
    int fd_ = -1;
};

} // namespace quillmar
