#include "platform/AtomicFile.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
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

FileError errorOf(int error) {
    return FileError{describe(error), error};
}

// What a temporary file's permissions are until it is complete, and after. Write-only, not none: its owner
// must still open it, unprivileged, to see whether a save holds it.
constexpr mode_t unfinished = S_IWUSR;
constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;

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

// The temporary file's name for `target` with these random letters.
std::string temporaryName(const fs::path& target, std::string_view random) {
    // Appended piece by piece: g++ 12 at -O3 takes `"." + string` for an overlapping copy (-Wrestrict).
    std::string name = ".";
    name += target.filename().string();
    name += temporaryFileMark;
    name += random;
    return (target.parent_path() / name).string();
}

std::string randomLetters() {
    static constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string random;
    for (std::size_t i = 0; i < temporaryRandom; ++i)
        random.push_back(letters[pick(source)]);
    return random;
}

FileContents unreadable(std::string why) {
    return {std::nullopt, std::move(why), false, std::nullopt};
}

std::string tooLarge(std::size_t limit) {
    return "larger than " + std::to_string(limit) + " bytes";
}

FileIdentity identityFrom(const struct stat& info) {
    FileIdentity identity;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.modifiedSeconds = info.st_mtim.tv_sec;
    identity.modifiedNanoseconds = info.st_mtim.tv_nsec;
    identity.changedSeconds = info.st_ctim.tv_sec;
    identity.changedNanoseconds = info.st_ctim.tv_nsec;
    return identity;
}

std::optional<FileIdentity> identityOfOpen(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return identityFrom(info);
}

FileContents readOpened(int fd, std::size_t limit) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return unreadable(describe(errno));
    if (!S_ISREG(info.st_mode))
        return unreadable("not a regular file");
    const FileIdentity identity = identityFrom(info);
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
            return {std::move(bytes), {}, false, identity};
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

bool removeInterruptedSave(const fs::path& path) {
    // Checked before opening: a device is never opened. A file with other permissions is no unfinished save
    // of ours, whatever its name.
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != ::geteuid() ||
        (named.st_mode & 07777) != unfinished)
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    // Still the file checked, and held by no save; removed while locked, so no save takes it meanwhile.
    const bool removed = ::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
                         opened.st_ino == named.st_ino && (opened.st_mode & 07777) == unfinished &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool moveFile(const fs::path& from, const fs::path& to, Move how) {
    if (how == Move::naming)
        return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
    unsigned flags = 0;
    if (how == Move::whereNone)
        flags = RENAME_NOREPLACE;
    else if (how == Move::exchanging)
        flags = RENAME_EXCHANGE;
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0;
}

std::optional<FileIdentity> identityOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return identityFrom(info);
}

namespace {

// How moving the flushed temporary file ended, and whether its name still holds a file to remove: ours
// when it was not moved, the one it displaced when it was swapped in.
struct Moved {
    GuardedWrite::Outcome outcome = GuardedWrite::Outcome::failed;
    int error = 0;
    bool removeTemporary = true;
    fs::path otherAt;
};

Moved moved(GuardedWrite::Outcome outcome, bool removeTemporary) {
    return {outcome, 0, removeTemporary, {}};
}

Moved failedWith(int error) {
    return {GuardedWrite::Outcome::failed, error != 0 ? error : EIO, true, {}};
}

// A file system that cannot swap files or refuse to replace one.
bool unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Whether the file a swap brought out is the one expected. The swap itself set its status-change time,
// so that is not compared; a replacement (another inode) or a rewrite in place still shows.
bool isExpected(std::optional<FileIdentity> displaced, const std::optional<FileIdentity>& expected) {
    if (!displaced || !expected)
        return false;
    displaced->changedSeconds = expected->changedSeconds;
    displaced->changedNanoseconds = expected->changedNanoseconds;
    return displaced == expected;
}

// Whether `path` still names the open file.
bool isNamed(const std::string& path, int fd) {
    struct stat named {};
    struct stat opened {};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &opened) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

// Calls the step with errno cleared, so a step that fails without saying why reads as an I/O error.
bool step(const MoveStep& move, const std::string& from, const fs::path& to, Move how) {
    errno = 0;
    return move(from, to, how);
}

Moved moveUnlessChanged(const std::string& temporary, const fs::path& target, const Expected& expected,
                        const MoveStep& move) {
    const std::optional<FileIdentity> present = identityOf(target);
    if (present && present != expected.identity)
        return moved(GuardedWrite::Outcome::changedElsewhere, true);
    if (present) {
        // Swapped in one step, what comes out is what was there at that instant, whatever was written
        // since the check.
        if (step(move, temporary, target, Move::exchanging)) {
            if (isExpected(identityOf(temporary), expected.identity))
                return moved(GuardedWrite::Outcome::written, true);
            // Written in between: theirs goes back in place, ours comes out.
            if (step(move, temporary, target, Move::exchanging) ||
                step(move, temporary, target, Move::replacing))
                return moved(GuardedWrite::Outcome::changedElsewhere, true);
            // Ours stays in place; theirs goes under a name of its own, never over another file. Where it
            // can go nowhere it stays under the temporary name, which no clean-up takes from a file with
            // its permissions.
            if (expected.keepOtherAt)
                if (auto kept = moveToFreeName(temporary, expected.keepOtherAt, move))
                    return {GuardedWrite::Outcome::writtenOtherKept, 0, false, std::move(*kept)};
            return {GuardedWrite::Outcome::writtenOtherLeft, 0, false, temporary};
        }
        if (errno != ENOENT && !unsupported(errno))
            return failedWith(errno);
    }
    if (!present || errno == ENOENT) {
        if (step(move, temporary, target, Move::whereNone))
            return moved(GuardedWrite::Outcome::written, false);
        if (errno == EEXIST)
            return moved(GuardedWrite::Outcome::changedElsewhere, true);
        if (!unsupported(errno))
            return failedWith(errno);
    }
    // This file system offers no atomic way: the check above was the last moment.
    if (step(move, temporary, target, Move::replacing))
        return moved(GuardedWrite::Outcome::written, false);
    return failedWith(errno);
}

// A temporary file, open and locked, and its name; or why there is none.
struct Temporary {
    int fd = -1;
    std::string path;
    int error = 0;
};

// Names, each tried until one is free; six random letters collide about never.
constexpr int namingAttempts = 8;

Temporary noTemporary(int error) {
    return {-1, {}, error != 0 ? error : EIO};
}

// Locks a new file for as long as it is open; when it cannot, closes it, errno kept.
bool lockOrClose(int fd) {
    if (::flock(fd, LOCK_EX) == 0)
        return true;
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
}

// Made without a name and locked before it gets one, so that nobody sees it unlocked.
Temporary makeUnnamed(const fs::path& target, const MoveStep& move) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, unfinished);
    if (fd < 0)
        return noTemporary(errno);
    if (!lockOrClose(fd))
        return noTemporary(errno);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    int error = EEXIST;
    for (int attempt = 0; attempt < namingAttempts && error == EEXIST; ++attempt) {
        std::string path = temporaryName(target, randomLetters());
        if (step(move, self, path, Move::naming))
            return {fd, std::move(path), 0};
        error = errno;
    }
    ::close(fd);
    return noTemporary(error);
}

// Where a file cannot be made without a name: made with one and locked at once. A clean-up of another
// instance can take it in between; another is made then.
Temporary makeNamed(const fs::path& target) {
    for (int attempt = 0; attempt < namingAttempts; ++attempt) {
        std::string path = temporaryName(target, std::string(temporaryRandom, 'X'));
        const int fd = ::mkstemp(path.data());
        if (fd < 0)
            return noTemporary(errno);
        if (!lockOrClose(fd))
            return noTemporary(errno);
        // Write-only until it is complete, as a file made without a name. Should that fail, no clean-up
        // takes it, and the save removes it in the end all the same.
        ::fchmod(fd, unfinished);
        if (isNamed(path, fd))
            return {fd, std::move(path), 0};
        ::close(fd);
    }
    return noTemporary(ENOENT);
}

Temporary makeTemporary(const fs::path& target, const MoveStep& move) {
    Temporary made = makeUnnamed(target, move);
    // No unnamed files on this file system or kernel (EISDIR before 3.11), or no /proc to name them by.
    if (made.fd < 0 && (unsupported(made.error) || made.error == EISDIR || made.error == ENOENT))
        made = makeNamed(target);
    return made;
}

// Writes the bytes to the temporary file and flushes them, then gives it its permissions: from then on
// it is complete. 0 on success, else the error.
int complete(int fd, std::string_view bytes) {
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0 || ::fchmod(fd, ownerOnly) != 0)
        return errno != 0 ? errno : EIO;
    return 0;
}

// The most names a file is tried under before it counts as going nowhere.
constexpr int freeNameAttempts = 1000;

} // namespace

std::optional<fs::path> moveToFreeName(const fs::path& from, const FreeNames& names, const MoveStep& move) {
    const MoveStep& mover = move ? move : MoveStep(moveFile);
    for (int number = 1; number <= freeNameAttempts; ++number) {
        fs::path to = names(number);
        if (to.empty())
            return std::nullopt;
        if (step(mover, from.string(), to, Move::whereNone))
            return to;
        if (errno == EEXIST)
            continue;
        if (!unsupported(errno))
            return std::nullopt;
        // No rename that refuses to replace here; a link refuses an existing name too.
        if (step(mover, from.string(), to, Move::naming)) {
            ::unlink(from.c_str());
            return to;
        }
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

WrittenToFreeName writeToFreeName(const FreeNames& names, std::string_view bytes, const MoveStep& move) {
    const fs::path first = names(1);
    if (first.filename().empty())
        return {std::nullopt, errorOf(EISDIR)};
    const MoveStep& mover = move ? move : MoveStep(moveFile);
    const Temporary temporary = makeTemporary(first, mover);
    if (temporary.fd < 0)
        return {std::nullopt, errorOf(temporary.error)};
    WrittenToFreeName result;
    errno = 0;
    if (const int error = complete(temporary.fd, bytes))
        result.error = errorOf(error);
    else if (!(result.path = moveToFreeName(temporary.path, names, mover)))
        result.error = errorOf(errno != 0 ? errno : EEXIST);
    ::close(temporary.fd);
    if (result.path)
        syncFolder(result.path->parent_path());
    else
        ::unlink(temporary.path.c_str());
    return result;
}

GuardedWrite writeUnlessChanged(const fs::path& target, std::string_view bytes,
                                const std::optional<Expected>& expected, const MoveStep& move) {
    using Outcome = GuardedWrite::Outcome;
    if (target.filename().empty())
        return {Outcome::failed, std::nullopt, errorOf(EISDIR), {}};
    const MoveStep& mover = move ? move : MoveStep(moveFile);
    const Temporary temporary = makeTemporary(target, mover);
    if (temporary.fd < 0)
        return {Outcome::failed, std::nullopt, errorOf(temporary.error), {}};
    const int fd = temporary.fd;
    Moved result;
    errno = 0;
    if (const int error = complete(fd, bytes))
        result = failedWith(error);
    else if (expected)
        result = moveUnlessChanged(temporary.path, target, *expected, mover);
    else if (step(mover, temporary.path, target, Move::replacing))
        result = moved(Outcome::written, false);
    else
        result = failedWith(errno);
    // Read from the file itself right after its move: a file moved over it since is not taken for it.
    std::optional<FileIdentity> identity;
    if (result.outcome != Outcome::failed && result.outcome != Outcome::changedElsewhere)
        identity = identityOfOpen(fd);
    // Flushed already, so closing has nothing left to fail on.
    ::close(fd);
    if (result.removeTemporary)
        ::unlink(temporary.path.c_str());
    switch (result.outcome) {
    case Outcome::written:
    case Outcome::writtenOtherKept:
    case Outcome::writtenOtherLeft:
        syncFolder(target.parent_path());
        return {result.outcome, identity, std::nullopt, std::move(result.otherAt)};
    case Outcome::changedElsewhere:
        return {Outcome::changedElsewhere, std::nullopt, std::nullopt, {}};
    case Outcome::failed:
        break;
    }
    return {Outcome::failed, std::nullopt, errorOf(result.error), {}};
}

std::optional<FileError> writeAtomically(const fs::path& target, std::string_view bytes,
                                         const MoveStep& move) {
    return writeUnlessChanged(target, bytes, std::nullopt, move).error;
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
            return errorOf(errno);
    }
    if (!fs::is_directory(folder, error))
        return errorOf(ENOTDIR);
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
            return {std::nullopt, {}, true, std::nullopt};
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
