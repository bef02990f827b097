#include "platform/AtomicFile.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quillmar {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t temporaryRandom = 6;

std::string describe(int error) {
    return std::generic_category().message(error);
}

// Leaves errno as write(2) set it on failure.
bool writeAll(int fd, std::string_view bytes) {
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string temporaryPattern(const fs::path& target) {
    // Appended piece by piece: g++ 12 at -O3 takes `"." + string` for an overlapping copy (-Wrestrict).
    std::string name = ".";
    name += target.filename().string();
    name += temporaryFileMark;
    name.append(temporaryRandom, 'X');
    return (target.parent_path() / name).string();
}

FileContents unreadable(std::string why) {
    return {std::nullopt, std::move(why), false};
}

std::string tooLarge(std::size_t limit) {
    return "larger than " + std::to_string(limit) + " bytes";
}

FileContents readOpened(int fd, std::size_t limit) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return unreadable(describe(errno));
    if (!S_ISREG(info.st_mode))
        return unreadable("not a regular file");
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return unreadable(describe(errno));
        }
        if (got == 0)
            return {std::move(bytes), {}, false};
        // The file may have grown since it was measured.
        if (bytes.size() + static_cast<std::size_t>(got) > limit)
            return unreadable(tooLarge(limit));
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

bool isTemporaryFileName(std::string_view name, std::string_view base) {
    if (name.size() < 1 + temporaryFileMark.size() + temporaryRandom || name.front() != '.')
        return false;
    const std::string_view random = name.substr(name.size() - temporaryRandom);
    const bool alphanumeric = std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
    std::string_view named = name.substr(1, name.size() - 1 - temporaryRandom);
    if (!alphanumeric || !named.ends_with(temporaryFileMark))
        return false;
    named.remove_suffix(temporaryFileMark.size());
    return base.empty() ? !named.empty() : named == base;
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::optional<FileError> writeAtomically(const fs::path& target, std::string_view bytes,
                                         const ReplaceStep& replace) {
    if (target.filename().empty())
        return FileError{describe(EISDIR)};
    std::string temporary = temporaryPattern(target);
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return FileError{describe(errno)};
    int error = 0;
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0) {
        errno = 0;
        const bool replaced =
            replace ? replace(temporary, target) : std::rename(temporary.c_str(), target.c_str()) == 0;
        if (!replaced)
            error = errno != 0 ? errno : EIO;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return FileError{describe(error)};
    }
    syncFolder(target.parent_path());
    return std::nullopt;
}

std::optional<FileError> makeFolder(const fs::path& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error))
        return std::nullopt;
    fs::path partial;
    for (const fs::path& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), S_IRWXU) == 0)
            ::chmod(partial.c_str(), S_IRWXU); // whatever the umask
        else if (errno != EEXIST)
            return FileError{describe(errno)};
    }
    if (!fs::is_directory(folder, error))
        return FileError{describe(ENOTDIR)};
    return std::nullopt;
}

FileContents readRegularFile(const fs::path& path, std::size_t limit) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        struct stat link {};
        if (error != ENOENT)
            return unreadable(describe(error));
        if (::lstat(path.c_str(), &link) != 0)
            return {std::nullopt, {}, true};
        return unreadable("a link that leads nowhere");
    }
    // Checked before opening: opening a FIFO waits for a writer, opening a device may do anything.
    if (!S_ISREG(info.st_mode))
        return unreadable("not a regular file");
    if (static_cast<std::uintmax_t>(info.st_size) > limit)
        return unreadable(tooLarge(limit));
    // Without blocking, should the path have become a FIFO since the check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return unreadable(describe(errno));
    FileContents contents = readOpened(fd, limit);
    ::close(fd);
    return contents;
}

} // namespace quillmar
