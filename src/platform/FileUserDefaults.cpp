#include "platform/FileUserDefaults.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmar {

namespace {

bool isPlain(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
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
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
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

std::optional<std::string> FileUserDefaults::data(std::string_view key) const {
    const std::string name = fileName(key);
    if (name.empty())
        return std::nullopt;
    std::lock_guard lock(mutex_);
    auto bytes = readFile(folder_ / name);
    if (bytes || errno == ENOENT)
        unreadable_.erase(name);
    else
        unreadable_.insert(name);
    return bytes;
}

// None with errno set: ENOENT when nothing is stored, anything else when something is there but
// cannot be read.
std::optional<std::string> FileUserDefaults::readFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            errno = error;
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

bool FileUserDefaults::setData(std::string_view key, std::string_view bytes) {
    const std::string name = fileName(key);
    if (name.empty())
        return false;
    std::lock_guard lock(mutex_);
    // Something is stored that could not be read: replacing it would lose it unseen.
    if (unreadable_.count(name) != 0)
        return false;
    if (!ensureFolder())
        return false;

    // A leading '.' keeps temporary files apart from every key's file name.
    std::string temporary = (folder_ / ("." + name + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || !replace(temporary, folder_ / name)) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder_);
    return true;
}

bool FileUserDefaults::replace(const std::filesystem::path& temporary,
                               const std::filesystem::path& destination) {
    return std::rename(temporary.c_str(), destination.c_str()) == 0;
}

bool FileUserDefaults::ensureFolder() const {
    std::error_code error;
    if (std::filesystem::is_directory(folder_, error))
        return true;
    if (folder_.has_parent_path())
        std::filesystem::create_directories(folder_.parent_path(), error);
    // Only the owner may list or read the settings folder.
    if (::mkdir(folder_.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    return std::filesystem::is_directory(folder_, error);
}

} // namespace quillmar
