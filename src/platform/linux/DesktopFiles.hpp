#pragma once

// Finding the installed desktop entry files: the applications folders of the XDG data directories, in
// precedence order, and the files under them by entry id.

#include "platform/AtomicFile.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

struct DesktopFile {
    std::string id; // "foo-bar" for applications/foo/bar.desktop
    std::filesystem::path path;

    friend bool operator==(const DesktopFile&, const DesktopFile&) = default;
};

// $XDG_DATA_HOME (default ~/.local/share), then each folder of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share), each with "applications" appended. Relative paths are ignored, as the
// XDG rules ask. Any argument may be null (unset).
std::vector<std::filesystem::path> applicationFolders(const char* dataHome, const char* dataDirs,
                                                      const char* home);
// The same from the environment.
std::vector<std::filesystem::path> applicationFolders();

// A file's entry id from its path below an applications folder: folders joined with '-', without the
// ".desktop" extension. None for any other file.
std::optional<std::string> desktopFileId(const std::filesystem::path& relative);

// Every desktop entry file under the folders, one per id: the earliest folder holding an id wins, so a
// user's copy replaces the system's. In folder order, by id within a folder. Missing and unreadable
// folders are passed over.
std::vector<DesktopFile> desktopFiles(const std::vector<std::filesystem::path>& folders);

// Real entries are a few kilobytes; the largest known are well below this. A larger file is no entry
// worth reading whole.
inline constexpr std::size_t maximumEntrySize = 1024 * 1024;

// The whole text of a regular file of at most maximumEntrySize bytes, or why it was not read.
FileContents readEntryText(const std::filesystem::path& path);

// The same without the reason; none when it cannot be read.
std::optional<std::string> readText(const std::filesystem::path& path);

} // namespace quillmar
