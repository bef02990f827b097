/*
 * Stores each value as one file in a folder, named by the escaped key, and writes it by atomic
 * replacement. Reads and writes record which file was last seen under a name in `known_`, and a
 * later guarded write or change check compares the file on disk with that record. A name whose
 * file could not be read is marked in `unreadable_`, and writes to it are refused until a read
 * succeeds. Both records are guarded by `mutex_`. The methods that can run out of memory catch it
 * and answer in their own failure terms.
 */
#include "platform/FileUserDefaults.hpp"

#include "platform/AtomicFile.hpp"
#include "platform/ConfigHome.hpp"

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

// Compared by ASCII ranges, so the locale has no say. `%` is not plain, which keeps an escape
// distinct from the same text in a key.
bool isPlain(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

// Does not follow the link, so a dangling one still counts; a path where nothing is does not.
bool isLink(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The regular file of the user's that a link leads to, through any chain of links; none when it
// leads anywhere else.
std::optional<fs::path> linkedFile(const fs::path& link) {
    char* resolved = ::realpath(link.c_str(), nullptr);
    // A dangling or circular link ends here.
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
    // Renaming over the link itself would replace it with a plain file, so the save goes to what
    // it leads to and the link stays.
    if (!isLink(destination))
        return destination;
    return linkedFile(destination);
}

// Collected in full before the caller acts, so removing files cannot disturb the iteration. An
// error ends the list early: a folder that is not there gives an empty one.
std::vector<fs::path> entries(const fs::path& folder) {
    std::vector<fs::path> paths;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        paths.push_back(it->path());
    return paths;
}

// A refusal in the store's terms, from the error the system gave.
UserDefaults::Refusal refusalOf(const FileError& error) {
    using Cause = UserDefaults::Refusal::Cause;
    // The system's words are passed on only for `other`; the named causes speak for themselves.
    switch (error.code) {
    case EROFS:
        return {Cause::readOnly, {}};
    case ENOSPC:
    case EDQUOT:
        return {Cause::full, {}};
    case EACCES:
    case EPERM:
        return {Cause::denied, {}};
    default:
        return {Cause::other, error.description};
    }
}

UserDefaults::Written refused(UserDefaults::Refusal why) {
    return {UserDefaults::Write::refused, {}, std::move(why)};
}

UserDefaults::Written refused(std::string why) {
    return refused(UserDefaults::Refusal{UserDefaults::Refusal::Cause::other, std::move(why)});
}

std::size_t removeTemporaries(const fs::path& folder, std::string_view base) {
    std::size_t removed = 0;
    for (const fs::path& path : entries(folder))
        if (isTemporaryFileName(path.filename().string(), base) && removeInterruptedSave(path))
            ++removed;
    return removed;
}

} // namespace

// Nothing on disk is touched here; the folder is made when something is first written.
FileUserDefaults::FileUserDefaults(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<std::filesystem::path> FileUserDefaults::standardFolder() {
    return standardFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::optional<std::filesystem::path> FileUserDefaults::standardFolder(const char* xdgConfigHome,
                                                                      const char* home) {
    // With XDG_CONFIG_HOME unset and HOME=/home/u this gives /home/u/.config/quillmar.
    const auto config = configHome(xdgConfigHome, home);
    return config ? std::optional(*config / "quillmar") : std::nullopt;
}

// Works byte by byte: "a/b" becomes "a%2Fb" (0x2F: high digit 2, low digit F), so a key cannot
// reach outside the folder. A leading dot is escaped too, ".x" to "%2Ex", which rules out "." and
// ".." and keeps a key's file from looking like a temporary one.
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
        FileContents contents = readRegularFile(folder_ / name, maximumValueSize);
        if (contents.failure.empty())
            unreadable_.erase(name);
        // When no identity came with the contents, the path is asked instead. An entry holding
        // none means "seen to be absent", which differs from having no entry at all.
        known_[name] = contents.identity ? contents.identity : identityOf(folder_ / name);
        return {std::move(contents.bytes), std::move(contents.failure)};
    } catch (...) {
        return {std::nullopt, "out of memory"};
    }
}

bool FileUserDefaults::setData(std::string_view key, std::string_view bytes) {
    try {
        const std::string name = fileName(key);
        if (name.empty())
            return false;
        std::lock_guard lock(mutex_);
        // With no expectation, a version another program wrote meanwhile is replaced; an
        // unreadable one is still refused.
        return write(name, bytes, std::nullopt).outcome == Write::written;
    } catch (...) {
        return false;
    }
}

UserDefaults::Written FileUserDefaults::setDataUnlessChanged(std::string_view key, std::string_view bytes,
                                                             std::string_view keepOtherUnder) {
    try {
        const std::string name = fileName(key);
        if (name.empty())
            return refused("the key is empty");
        std::lock_guard lock(mutex_);
        // An entry holding none expects no file, so one that has appeared since counts as a
        // change.
        const auto found = known_.find(name);
        // Never read nor written here: there is nothing to compare with.
        const auto expected =
            found == known_.end() ? std::nullopt : std::optional(Expected{found->second, {}});
        return write(name, bytes, expected, keepOtherUnder);
    } catch (...) {
        return refused("out of memory");
    }
}

// The caller must hold `mutex_`.
UserDefaults::Written FileUserDefaults::write(const std::string& name, std::string_view bytes,
                                              std::optional<Expected> expected, std::string_view keepKey) {
    // Something is stored that could not be read: replacing it would lose it unseen.
    if (unreadable_.count(name) != 0)
        return refused("what is stored there could not be read");
    if (const auto failure = makeFolder(folder_))
        return refused(refusalOf(*failure));
    const auto target = writeTarget(folder_ / name);
    if (!target)
        return refused("it is a link that does not lead to a file of the user's");
    // Without a usable key, `keepOtherAt` stays empty and another program's file has nowhere to go
    // but its temporary name.
    if (expected && !fileName(keepKey).empty())
        expected->keepOtherAt = series(keepKey);
    const GuardedWrite written = writeUnlessChanged(
        *target, bytes, expected,
        [this](const fs::path& from, const fs::path& to, Move how) { return move(from, to, how); });
    switch (written.outcome) {
    case GuardedWrite::Outcome::written:
        // The identity is that of the link's target, which matches later checks because
        // `identityOf` follows links.
        known_[name] = written.identity;
        return {Write::written, {}, {}};
    case GuardedWrite::Outcome::writtenOtherKept:
        known_[name] = written.identity;
        return {Write::writtenOtherKept, written.otherAt.string(), {}};
    case GuardedWrite::Outcome::writtenOtherLeft:
        known_[name] = written.identity;
        return {Write::writtenOtherLeft, written.otherAt.string(), {}};
    case GuardedWrite::Outcome::changedElsewhere:
        // `known_` keeps its old entry, so the difference goes on being found until the value is
        // read again.
        return {Write::changedElsewhere, {}, {}};
    case GuardedWrite::Outcome::failed:
        break;
    }
    return refused(written.error ? refusalOf(*written.error) : Refusal{});
}

FreeNames FileUserDefaults::series(std::string_view key) const {
    // Holds copies of the folder and the key, so the function may outlive the caller's view.
    return [folder = folder_, key = std::string(key)](int number) {
        return folder / fileName(numberedKey(key, number));
    };
}

std::optional<std::string> FileUserDefaults::keepData(std::string_view key, std::string_view bytes) {
    try {
        if (fileName(key).empty())
            return std::nullopt;
        std::lock_guard lock(mutex_);
        if (makeFolder(folder_))
            return std::nullopt;
        // The names are tried in order up to the one it gets: the last asked for is its key's.
        int last = 0;
        // `last` is captured by reference, so these names are good only during this call. If the
        // first two names are taken, the third is asked for, `last` ends as 3 and the key returned
        // is the one numbered 3.
        const FreeNames names = [&last, all = series(key)](int number) {
            last = number;
            return all(number);
        };
        const WrittenToFreeName written =
            writeToFreeName(names, bytes, [this](const fs::path& from, const fs::path& to, Move how) {
                return move(from, to, how);
            });
        if (!written.path)
            return std::nullopt;
        return numberedKey(key, last);
    } catch (...) {
        return std::nullopt;
    }
}

std::string FileUserDefaults::location(std::string_view key) const {
    return (folder_ / fileName(key)).string();
}

bool FileUserDefaults::moveData(std::string_view from, std::string_view to) {
    try {
        const std::string fromName = fileName(from);
        const std::string toName = fileName(to);
        if (fromName.empty() || toName.empty())
            return false;
        std::lock_guard lock(mutex_);
        // The rename replaces whatever is under `to`, so a value there that could not be read is
        // refused first. A link is moved itself, not the file it leads to.
        if (unreadable_.count(toName) != 0 ||
            std::rename((folder_ / fromName).c_str(), (folder_ / toName).c_str()) != 0)
            return false;
        // The mark belongs to the contents, so it travels with the file.
        if (unreadable_.erase(fromName) != 0)
            unreadable_.insert(toName);
        known_[fromName] = std::nullopt;
        // Looked up afresh, since a rename can alter the status-change time. It comes after the
        // line for `from`, so that the file's identity stands when both keys are the same.
        known_[toName] = identityOf(folder_ / toName);
        syncFolder(folder_);
        return true;
    } catch (...) {
        return false;
    }
}

std::optional<UserDefaults::Stored> FileUserDefaults::changedElsewhere(std::string_view key) const {
    try {
        const std::string name = fileName(key);
        if (name.empty())
            return std::nullopt;
        {
            // The lock ends with this block because `read` takes it again.
            std::lock_guard lock(mutex_);
            const auto found = known_.find(name);
            if (found == known_.end())
                return std::nullopt; // never read nor written here: nothing to compare with
            const auto now = identityOf(folder_ / name);
            // A removed file is not reported as a change.
            if (!now || now == found->second)
                return std::nullopt;
        }
        // Reading also records the new identity, so one change is reported once.
        return read(key);
    } catch (...) {
        return Stored{std::nullopt, "out of memory"};
    }
}

std::size_t FileUserDefaults::removeInterruptedSaves() {
    try {
        std::lock_guard lock(mutex_);
        // In the store's own folder, leftovers of any name are taken.
        std::size_t removed = removeTemporaries(folder_, {});
        for (const fs::path& path : entries(folder_)) {
            if (!isLink(path))
                continue;
            // A save through a link leaves its temporary file beside the link's target, in a
            // folder that may hold other programs' files, so only names built from that target's
            // name are considered there.
            if (const auto target = linkedFile(path))
                removed += removeTemporaries(target->parent_path(), target->filename().string());
        }
        return removed;
    } catch (...) {
        return 0;
    }
}

// The moves of `write` and `keepData` pass through here; `moveData` renames directly.
bool FileUserDefaults::move(const fs::path& from, const fs::path& to, Move how) {
    return moveFile(from, to, how);
}

} // namespace quillmar
