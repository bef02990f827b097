#pragma once

// Whole-file reads and atomic replacement of files the user keeps: the settings store, exported
// settings, the login entry. POSIX only, no Qt.
//
// A replacement never leaves a half-written file where the old one was: the bytes go to a temporary
// file beside the target (owner-only permissions, since settings name windows and documents), which
// is flushed and then renamed over the target.

#include "platform/FileError.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillmar {

// The last step of a replacement: moves the flushed temporary file over the target. rename(2) unless
// a test stops a save just before it.
using ReplaceStep =
    std::function<bool(const std::filesystem::path& temporary, const std::filesystem::path& target)>;

// Temporary files are named "." + the target's file name + this mark + six letters or digits, so
// that leftovers of an interrupted save can be told from anything else in a folder.
inline constexpr std::string_view temporaryFileMark = ".saving-";

// Whether `name` is such a temporary file for the file named `base` (for any file when empty).
bool isTemporaryFileName(std::string_view name, std::string_view base);

// Writes `bytes` over `target` atomically. None on success; otherwise what failed, in words for the
// user, with the target as it was and no temporary file left behind. The folder must exist.
std::optional<FileError> writeAtomically(const std::filesystem::path& target, std::string_view bytes,
                                         const ReplaceStep& replace = {});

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
};

// The whole of a regular file of at most `limit` bytes. A FIFO or a device is never opened, so a read
// cannot hang or act on hardware.
FileContents readRegularFile(const std::filesystem::path& path, std::size_t limit);

} // namespace quillmar
