/*
 * A Qt socket notifier calls read() when the non-blocking inotify descriptor has events. read()
 * drains them all, then reports once if one concerned a watched name or the folder itself. When
 * setup fails, the descriptor is -1 and no notifier exists, so the object stays idle.
 */
#include "program/FolderEntryWatch.hpp"

#include <QSocketNotifier>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace quillmar {

FolderEntryWatch::FolderEntryWatch(const std::string& folder, std::vector<std::string> names,
                                   std::function<void()> changed)
    : names_(std::move(names)), changed_(std::move(changed)), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0)
        return;
    // IN_ONLYDIR makes this fail when the path is no folder. Writes to an entry are not in the
    // mask.
    if (::inotify_add_watch(fd_, folder.c_str(),
                            IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_DELETE_SELF |
                                IN_MOVE_SELF | IN_ONLYDIR) < 0) {
        ::close(std::exchange(fd_, -1));
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { read(); });
}

FolderEntryWatch::~FolderEntryWatch() {
    // Goes before the close, so that Qt never polls a descriptor number that is closed or reused.
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void FolderEntryWatch::read() {
    alignas(inotify_event) char buffer[4096];
    bool ours = false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
            inotify_event event{};
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            // Lost events may have been ours; the folder's own going leaves nothing in it.
            if ((event.mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF)) != 0 ||
                (event.len > 0 && std::find(names_.begin(), names_.end(), name) != names_.end()))
                ours = true;
            // The kernel pads names with null bytes and counts them in len: a 16-byte header with
            // len 16 moves on by 32.
            at += sizeof event + event.len;
        }
    }
    if (ours && changed_)
        changed_();
}

} // namespace quillmar
