#include "platform/FileUserDefaults.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace quillmar {

namespace {

namespace fs = std::filesystem;

using Stored = UserDefaults::Stored;

// Temporary files are named "." + the name of the file they replace + this + six letters or digits
// (filled in by mkstemp), so that leftovers can be told from anything else in a folder.
constexpr std::string_view temporaryMark = ".saving-";
constexpr std::size_t temporaryRandom = 6;

bool isPlain(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

Stored unreadable(std::string why) {
    return {std::nullopt, std::move(why)};
}

std::string describe(int error) {
    return std::generic_category().message(error);
}

std::string tooLarge() {
    return "larger than " + std::to_string(FileUserDefaults::maximumValueSize) + " bytes";
}

// Reads an opened file up to the size limit.
Stored readOpened(int fd) {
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
            return {std::move(bytes), {}};
        // The file may have grown since it was measured.
        if (bytes.size() + static_cast<std::size_t>(got) > FileUserDefaults::maximumValueSize)
            return unreadable(tooLarge());
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

Stored readRegularFile(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        struct stat link {};
        if (error != ENOENT)
            return unreadable(describe(error));
        if (::lstat(path.c_str(), &link) != 0)
            return {}; // nothing stored
        return unreadable("a link that leads nowhere");
    }
    // Checked before opening: opening a FIFO waits for a writer, opening a device may do anything.
    if (!S_ISREG(info.st_mode))
        return unreadable("not a regular file");
    if (static_cast<std::uintmax_t>(info.st_size) > FileUserDefaults::maximumValueSize)
        return unreadable(tooLarge());
    // Without blocking, should the path have become a FIFO since the check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return unreadable(describe(errno));
    Stored stored = readOpened(fd);
    ::close(fd);
    return stored;
}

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

// Makes the rename itself durable; a failure here loses nothing already written, so it is ignored.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool isLink(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The regular file of the user's that a link leads to, through any chain of links; none when it
// leads anywhere else.
std::optional<fs::path> linkedFile(const fs::path& link) {
    char* resolved = ::realpath(link.c_str(), nullptr);
    if (resolved == nullptr)
        return std::nullopt;
    fs::path target(resolved);
    std::free(resolved);
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return std::nullopt;
    return target;
}

// Where a save of `destination` writes: the file itself, or the file its link leads to.
std::optional<fs::path> writeTarget(const fs::path& destination) {
    if (!isLink(destination))
        return destination;
    return linkedFile(destination);
}

std::string temporaryPattern(const fs::path& target) {
    return (target.parent_path() / ("." + target.filename().string() + std::string(temporaryMark) +
                                    std::string(temporaryRandom, 'X')))
        .string();
}

// Whether `name` is a temporary file of ours for the file named `base` (for any file when empty).
bool isTemporaryName(std::string_view name, std::string_view base) {
    if (name.size() < 1 + temporaryMark.size() + temporaryRandom || name.front() != '.')
        return false;
    const std::string_view random = name.substr(name.size() - temporaryRandom);
    const bool alphanumeric = std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
    std::string_view named = name.substr(1, name.size() - 1 - temporaryRandom);
    if (!alphanumeric || !named.ends_with(temporaryMark))
        return false;
    named.remove_suffix(temporaryMark.size());
    return base.empty() ? !named.empty() : named == base;
}

std::vector<fs::path> entries(const fs::path& folder) {
    std::vector<fs::path> paths;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        paths.push_back(it->path());
    return paths;
}

// Removes a temporary file only when it is a plain file of the user's.
bool removeIfOurs(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
           ::unlink(path.c_str()) == 0;
}

std::size_t removeTemporaries(const fs::path& folder, std::string_view base) {
    std::size_t removed = 0;
    for (const fs::path& path : entries(folder))
        if (isTemporaryName(path.filename().string(), base) && removeIfOurs(path))
            ++removed;
    return removed;
}

} // namespace

FileUserDefaults::FileUserDefaults(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<std::filesystem::path> FileUserDefaults::standardFolder() {
    return standardFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::optional<std::filesystem::path> FileUserDefaults::standardFolder(const char* xdgConfigHome,
                                                                      const char* home) {
    if (xdgConfigHome != nullptr) {
        std::filesystem::path config(xdgConfigHome);
        if (config.is_absolute())
            return config / "quillmar";
    }
    if (home != nullptr) {
        std::filesystem::path base(home);
        if (base.is_absolute())
            return base / ".config" / "quillmar";
    }
    return std::nullopt;
}

std::string FileUserDefaults::fileName(std::string_view key) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string name;
    name.reserve(key.size());
    for (std::size_t i = 0; i < key.size(); ++i) {
        const auto c = static_cast<unsigned char>(key[i]);
        if (isPlain(c) && !(i == 0 && c == '.')) {
            name.push_back(static_cast<char>(c));
        } else {
            name.push_back('%');
            name.push_back(hex[c >> 4]);
            name.push_back(hex[c & 0xF]);
        }
    }
    return name;
}

UserDefaults::Stored FileUserDefaults::read(std::string_view key) const {
    try {
        const std::string name = fileName(key);
        if (name.empty())
            return {};
        std::lock_guard lock(mutex_);
        // Marked before reading, so that running out of memory on the way still leaves it marked.
        unreadable_.insert(name);
        Stored stored = readRegularFile(folder_ / name);
        if (stored.unreadable.empty())
            unreadable_.erase(name);
        return stored;
    } catch (...) {
        return unreadable("out of memory");
    }
}

bool FileUserDefaults::setData(std::string_view key, std::string_view bytes) {
    try {
        const std::string name = fileName(key);
        if (name.empty())
            return false;
        std::lock_guard lock(mutex_);
        // Something is stored that could not be read: replacing it would lose it unseen.
        if (unreadable_.count(name) != 0 || !ensureFolder())
            return false;
        const auto target = writeTarget(folder_ / name);
        return target && writeReplacing(*target, bytes);
    } catch (...) {
        return false;
    }
}

bool FileUserDefaults::writeReplacing(const fs::path& target, std::string_view bytes) {
    std::string temporary = temporaryPattern(target);
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || !replace(temporary, target)) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(target.parent_path());
    return true;
}

bool FileUserDefaults::moveData(std::string_view from, std::string_view to) {
    try {
        const std::string fromName = fileName(from);
        const std::string toName = fileName(to);
        if (fromName.empty() || toName.empty())
            return false;
        std::lock_guard lock(mutex_);
        if (unreadable_.count(toName) != 0 ||
            std::rename((folder_ / fromName).c_str(), (folder_ / toName).c_str()) != 0)
            return false;
        if (unreadable_.erase(fromName) != 0)
            unreadable_.insert(toName);
        syncFolder(folder_);
        return true;
    } catch (...) {
        return false;
    }
}

std::size_t FileUserDefaults::removeInterruptedSaves() {
    try {
        std::lock_guard lock(mutex_);
        std::size_t removed = removeTemporaries(folder_, {});
        for (const fs::path& path : entries(folder_)) {
            if (!isLink(path))
                continue;
            if (const auto target = linkedFile(path))
                removed += removeTemporaries(target->parent_path(), target->filename().string());
        }
        return removed;
    } catch (...) {
        return 0;
    }
}

bool FileUserDefaults::replace(const fs::path& temporary, const fs::path& destination) {
    return std::rename(temporary.c_str(), destination.c_str()) == 0;
}

bool FileUserDefaults::ensureFolder() const {
    std::error_code error;
    if (fs::is_directory(folder_, error))
        return true;
    // Every folder made on the way is the owner's only, as the XDG base directory rules ask.
    fs::path partial;
    for (const fs::path& part : folder_) {
        partial /= part;
        if (::mkdir(partial.c_str(), S_IRWXU) == 0)
            ::chmod(partial.c_str(), S_IRWXU); // whatever the umask
        else if (errno != EEXIST)
            return false;
    }
    return fs::is_directory(folder_, error);
}

} // namespace quillmar
