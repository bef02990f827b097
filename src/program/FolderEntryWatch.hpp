#pragma once

// Tells when entries of a folder with the given names are removed, renamed, or created in their place,
// whoever does it; also when the folder itself goes. Linux's inotify: without it (the user's limit of
// instances reached) nothing is watched.
//
// Needs the Qt application object; calls back on the main loop, once for each batch of changes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace quillmar {

class FolderEntryWatch {
public:
    FolderEntryWatch(const std::string& folder, std::vector<std::string> names,
                     std::function<void()> changed);
    ~FolderEntryWatch();
    FolderEntryWatch(const FolderEntryWatch&) = delete;
    FolderEntryWatch& operator=(const FolderEntryWatch&) = delete;

    bool watching() const { return notifier_ != nullptr; }

private:
    void read();

    std::vector<std::string> names_;
    std::function<void()> changed_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace quillmar
