#pragma once

// Whole-file reads and atomic replacement of files the user keeps: the settings store, exported
// settings, the login entry. POSIX only, no Qt.
//
// A replacement never leaves a half-written file where the old one was: the bytes go to a temporary
// file beside the target (owner-only permissions, since settings name windows and documents), which
// is flushed and then renamed over the target. The temporary file is locked before it has a name, so
// another process's clean-up of leftovers never takes it, and it is write-only for its owner until it is
// complete: a mode no settings file has, which marks it as ours, so a clean-up never takes another
// program's file that a swap left under a temporary name.

#include "platform/FileError.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace quillmar {

// How the flushed temporary file is moved to the target: over whatever is there, only where nothing is,
// or swapped with what is there, which then stays under the temporary name. `naming` gives a file made
// without a name its temporary name: a link of `from` (a link followed) where nothing is.
enum class Move { replacing, whereNone, exchanging, naming };

// The step that moves a file: renameat2(2), or linkat(2) for naming, unless a test steps in (to stop a
// save, or to act as another program or instance would). False with errno set when it did not move.
using MoveStep =
    std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to, Move how)>;

bool moveFile(const std::filesystem::path& from, const std::filesystem::path& to, Move how);

// Which file is at a path and whether it was rewritten since: device and inode tell a replacement, the
// size and modification time a rewrite in place, and the status-change time a rewrite that put the old
// modification time back (`cp -p`, `rsync -t`), since no program can set that one.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    long changedNanoseconds = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file at `path` (a link is followed); none when there is none.
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);

// Temporary files are named "." + the target's file name + this mark + six letters or digits, so
// that leftovers of an interrupted save can be told from anything else in a folder.
inline constexpr std::string_view temporaryFileMark = ".saving-";

// Whether `name` is such a temporary file for the file named `base` (for any file when empty).
bool isTemporaryFileName(std::string_view name, std::string_view base);

// Removes such a temporary file when an interrupted save left it: a plain file of the user's, write-only
// for its owner (what a save's file is until it is complete), that no save holds. A save holds its
// temporary file locked from before it has a name to its move, so another instance that shares the folder
// (one on another display) never takes a save in progress for a leftover; any other file under such a
// name (another program's version that a swap brought out) has other permissions and stays.
bool removeInterruptedSave(const std::filesystem::path& path);

// Names to keep a file under, by number from 1 (the first is the plain name); an empty path when there are
// no more.
using FreeNames = std::function<std::filesystem::path(int number)>;

// Moves `from` to the first of `names` where nothing is, never over a file (up to a thousand names; the
// same file system). The name it is now under, or none when it could go to none of them.
std::optional<std::filesystem::path> moveToFreeName(const std::filesystem::path& from, const FreeNames& names,
                                                    const MoveStep& move = {});

// Writes `bytes` to a new file under the first of `names` where nothing is, never over a file; flushed,
// owner-only. The name, or why there is none (nothing is left behind then). The folder must exist.
struct WrittenToFreeName {
    std::optional<std::filesystem::path> path;
    std::optional<FileError> error;
};
WrittenToFreeName writeToFreeName(const FreeNames& names, std::string_view bytes, const MoveStep& move = {});

// Writes `bytes` over `target` atomically. None on success; otherwise what failed, in words for the
// user, with the target as it was and no temporary file left behind. The folder must exist.
std::optional<FileError> writeAtomically(const std::filesystem::path& target, std::string_view bytes,
                                         const MoveStep& move = {});

// What a replacement expects at its target: the file as it was last read or written (none: no file).
struct Expected {
    std::optional<FileIdentity> identity;
    // Where a file another program moved to the target at the very moment of the swap goes when it
    // cannot be put back: the first of these names where nothing is (the same file system); none: nowhere.
    FreeNames keepOtherAt;
};

struct GuardedWrite {
    enum class Outcome {
        written,
        changedElsewhere, // the target is no longer as expected: nothing was written
        failed,
        // Written, but the swap brought out another program's file, which could not be put back: it is
        // now under one of `keepOtherAt`'s names, or, when it could go to none of them, left under the
        // temporary name (which a clean-up of leftovers leaves alone, as it does every file that is not
        // write-only for its owner). `otherAt` says where.
        writtenOtherKept,
        writtenOtherLeft,
    };
    Outcome outcome = Outcome::failed;
    // The file written, as it was right after its move (from its own descriptor, so a file another
    // program moves there a moment later is never taken for it).
    std::optional<FileIdentity> identity;
    std::optional<FileError> error; // why, when it failed
    std::filesystem::path otherAt; // where another program's file is now (writtenOtherKept, writtenOtherLeft)
};

// Writes `bytes` over `target` as writeAtomically() does, but only when the target is still `expected`
// (when none is given, over whatever is there). A removed target counts as unchanged: nothing is lost
// by writing where nothing is. The check comes as late as the file system allows: after the new file
// is flushed, and where the file system can swap two files, by swapping and looking at what came out,
// which is put back when it is not what was expected, so a version another program renames there at
// any moment is never destroyed. Elsewhere a check just before the rename is the last moment there is.
// Where putting it back fails, it goes under a name of its own (`keepOtherAt`), never over a file.
GuardedWrite writeUnlessChanged(const std::filesystem::path& target, std::string_view bytes,
                                const std::optional<Expected>& expected, const MoveStep& move = {});

// Makes a rename inside the folder durable; a failure loses nothing already written, so it is
// ignored.
void syncFolder(const std::filesystem::path& folder);

// Makes the folder and any missing folder above it, each made one the owner's only, as the XDG
// base-directory rules ask. None when the folder is there afterwards; otherwise why not.
std::optional<FileError> makeFolder(const std::filesystem::path& folder);

struct FileContents {
    std::optional<std::string> bytes; // none when nothing could be read
    std::string failure;              // why, when there is something that could not be read
    bool missing = false;             // nothing is there at all
    // The file opened, as it was before its bytes were read: a change while reading shows as a change
    // since.
    std::optional<FileIdentity> identity;
};

// The whole of a regular file of at most `limit` bytes. A FIFO or a device is never opened, so a read
// cannot hang or act on hardware.
FileContents readRegularFile(const std::filesystem::path& path, std::size_t limit);

} // namespace quillmar
