#include "program/SingleInstanceLock.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace quillmar {

namespace {

constexpr mode_t lockMode = S_ISVTX | S_IRUSR | S_IWUSR;

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

InstanceLock::InstanceLock(std::string path) : path_(std::move(path)) {}

InstanceLock::~InstanceLock() {
    close();
}

std::string InstanceLock::notOurs() const {
    return "the instance lock " + path_ + " is not a file of yours; remove it";
}

void InstanceLock::close() {
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

InstanceLock::Outcome InstanceLock::take() {
    close();
    return lock(fd_);
}

InstanceLock::Outcome InstanceLock::keep() {
    if (inPlace())
        return Outcome::taken;
    int fresh = -1;
    const Outcome outcome = lock(fresh);
    if (outcome == Outcome::taken) {
        close();
        fd_ = fresh;
    }
    return outcome;
}

bool InstanceLock::inPlace() const {
    struct stat held {};
    struct stat there {};
    return fd_ >= 0 && ::fstat(fd_, &held) == 0 && ::lstat(path_.c_str(), &there) == 0 &&
           sameFile(held, there);
}

InstanceLock::Outcome InstanceLock::lock(int& fd) {
    // A link in its place would choose which file is created or locked; a FIFO or device must not block
    // the open.
    fd = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                S_IRUSR | S_IWUSR);
    if (fd < 0) {
        const int reason = errno;
        if (reason == ELOOP)
            error_ = "the instance lock " + path_ + " is a symbolic link; remove it";
        else if (reason == EISDIR)
            error_ = notOurs();
        else
            error_ = "cannot open the instance lock " + path_ + ": " + std::strerror(reason);
        return Outcome::failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(std::exchange(fd, -1));
        error_ = notOurs();
        return Outcome::failed;
    }
    // Anyone who can open it can lock it: owner-only, also when an older file was left wider; and sticky.
    if ((info.st_mode & 07777) != lockMode)
        ::fchmod(fd, lockMode);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return Outcome::taken;
    const int reason = errno;
    ::close(std::exchange(fd, -1));
    if (reason == EWOULDBLOCK)
        return Outcome::heldElsewhere;
    error_ = "cannot lock " + path_ + ": " + std::strerror(reason);
    return Outcome::failed;
}

pid_t InstanceLock::holder() const {
    struct stat there {};
    if (::lstat(path_.c_str(), &there) != 0)
        return 0;
    // The kernel's list rather than a number the holder writes into the file, which a holder that has not
    // written yet, or an older build, would leave naming another process. Lines such as
    // "1: FLOCK  ADVISORY  WRITE 1234 00:19:5678 0 EOF", the device's numbers in hex.
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        char kind[16] = {};
        long pid = 0;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(line.c_str(), "%*d: %15s %*s %*s %ld %x:%x:%llu", kind, &pid, &major, &minor,
                        &inode) == 5 &&
            std::strcmp(kind, "FLOCK") == 0 && major == ::major(there.st_dev) &&
            minor == ::minor(there.st_dev) && inode == there.st_ino && pid > 0)
            return static_cast<pid_t>(pid);
    }
    return 0;
}

} // namespace quillmar
