#include "platform/linux/ChildReaper.hpp"

#include <algorithm>
#include <cerrno>
#include <sys/wait.h>

namespace quillmar {

ChildReaper::ChildReaper(Loop& loop, Duration interval) : loop_(loop), interval_(interval) {}

ChildReaper::~ChildReaper() {
    // A child still running when we go is reaped by init once this process ends.
    if (timer_ != 0)
        loop_.cancelTimer(timer_);
}

void ChildReaper::watch(pid_t pid) {
    children_.push_back(pid);
    if (timer_ == 0)
        timer_ = loop_.postRepeating(interval_, [this] { poll(); });
}

void ChildReaper::poll() {
    std::erase_if(children_, [](pid_t pid) {
        const pid_t answer = ::waitpid(pid, nullptr, WNOHANG);
        // ECHILD: someone else reaped it already; nothing is left to wait for.
        return answer == pid || (answer < 0 && errno != EINTR);
    });
    if (children_.empty()) {
        loop_.cancelTimer(timer_);
        timer_ = 0;
    }
}

} // namespace quillmar
