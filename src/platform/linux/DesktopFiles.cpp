/*
 * Finds desktop entry files and reads their text. applicationFolders() turns environment values
 * into an ordered folder list, desktopFiles() walks those folders and keeps the first file for an
 * id, and readEntryText() loads one chosen file. The order of the list carries the precedence from
 * start to end, so it must not be re-sorted across folders.
 */
#include "platform/linux/DesktopFiles.hpp"

#include "platform/linux/ColonList.hpp"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <set>
#include <string_view>

namespace quillmar {

namespace {

constexpr std::string_view extension = ".desktop";

// Unset, empty and relative values are all ignored.
std::optional<std::filesystem::path> absolute(std::string_view value) {
    std::filesystem::path path(value);
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

// The files below one folder, sorted by id; an id found twice in one folder is a conflict the rules
// leave open, and the first by path wins.
std::vector<DesktopFile> filesBelow(const std::filesystem::path& folder) {
    std::vector<DesktopFile> found;
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(
        folder, std::filesystem::directory_options::skip_permission_denied, error);
    // A folder that cannot be opened sets error before the first pass and gives an empty list; a
    // failure midway ends the walk but keeps the files already found.
    for (const std::filesystem::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        std::error_code statError;
        // Links are followed here, so a link to a regular file counts and a dangling one is
        // skipped.
        if (!it->is_regular_file(statError))
            continue;
        if (auto id = desktopFileId(it->path().lexically_relative(folder)))
            found.push_back({std::move(*id), it->path()});
    }
    // Directory order is unspecified, so sorting makes the result repeatable. With foo/bar.desktop
    // and foo-bar.desktop both giving the id "foo-bar", the first wins, because paths compare part
    // by part and "foo" precedes "foo-bar.desktop".
    std::sort(found.begin(), found.end(), [](const DesktopFile& a, const DesktopFile& b) {
        return a.id != b.id ? a.id < b.id : a.path < b.path;
    });
    return found;
}

} // namespace

std::vector<std::filesystem::path> applicationFolders(const char* dataHome, const char* dataDirs,
                                                      const char* home) {
    std::vector<std::filesystem::path> folders;
    if (const auto path = absolute(dataHome != nullptr ? dataHome : ""))
        folders.push_back(*path / "applications");
    else if (const auto base = absolute(home != nullptr ? home : ""))
        folders.push_back(*base / ".local" / "share" / "applications");

    // An empty variable takes the default too; a list holding only relative folders does not, and
    // adds nothing.
    const std::string_view dirs =
        dataDirs != nullptr && *dataDirs != '\0' ? dataDirs : "/usr/local/share:/usr/share";
    for (const auto dir : colonList(dirs)) {
        if (const auto path = absolute(dir))
            folders.push_back(*path / "applications");
    }
    return folders;
}

std::vector<std::filesystem::path> applicationFolders() {
    return applicationFolders(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"),
                              std::getenv("HOME"));
}

std::optional<std::string> desktopFileId(const std::filesystem::path& relative) {
    if (relative.empty() || relative.is_absolute())
        return std::nullopt;
    std::string id;
    for (const auto& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == "." || name == "..")
            return std::nullopt;
        if (!id.empty())
            id.push_back('-');
        id += name;
    }
    // The length test rejects a file named just ".desktop", whose id would be empty.
    if (id.size() <= extension.size() || !id.ends_with(extension))
        return std::nullopt;
    // foo/bar.desktop has become "foo-bar.desktop", 15 characters; dropping 8 leaves "foo-bar".
    id.resize(id.size() - extension.size());
    return id;
}

std::vector<DesktopFile> desktopFiles(const std::vector<std::filesystem::path>& folders) {
    std::vector<DesktopFile> files;
    std::set<std::string, std::less<>> taken;
    for (const auto& folder : folders) {
        for (auto& file : filesBelow(folder)) {
            if (taken.insert(file.id).second)
                files.push_back(std::move(file));
        }
    }
    return files;
}

FileContents readEntryText(const std::filesystem::path& path) {
    try {
        return readRegularFile(path, maximumEntrySize);
    } catch (const std::bad_alloc&) {
        // Not marked missing, so a lookup logs this failure instead of passing over the file in
        // silence.
        return {std::nullopt, "out of memory", false, std::nullopt};
    }
}

std::optional<std::string> readText(const std::filesystem::path& path) {
    return readEntryText(path).bytes;
}

} // namespace quillmar
