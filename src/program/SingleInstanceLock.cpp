#include "program/SingleInstanceLock.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quillmar {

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
    // A link in its place would choose which file is created or locked; a FIFO or device must not block
    // the open.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                 S_IRUSR | S_IWUSR);
    if (fd_ < 0) {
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
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        close();
        error_ = notOurs();
        return Outcome::failed;
    }
    // Anyone who can open it can lock it: owner-only, also when an older file was left wider.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::fchmod(fd_, S_IRUSR | S_IWUSR);
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
        return Outcome::taken;
    const int reason = errno;
    close();
    if (reason == EWOULDBLOCK)
        return Outcome::heldElsewhere;
    error_ = "cannot lock " + path_ + ": " + std::strerror(reason);
    return Outcome::failed;
}

} // namespace quillmar
