/*
 * Adapts the regular-file reader and the atomic writer to the Files interface, turning exceptions
 * thrown by either into a FileError for the caller.
 */
#include "platform/linux/LinuxFiles.hpp"

#include "platform/AtomicFile.hpp"

#include <cerrno>
#include <system_error>
#include <utility>

namespace quillmar {

FileRead LinuxFiles::read(const std::filesystem::path& path) {
    try {
        FileContents contents = readRegularFile(path, maximumSize);
        if (contents.bytes)
            return FileRead{.bytes = std::move(*contents.bytes), .error = std::nullopt};
        // A missing file is told by a flag, so its message is made here from the standard text for
        // ENOENT.
        if (contents.missing)
            return FileRead{.bytes = {}, .error = FileError{std::generic_category().message(ENOENT)}};
        return FileRead{.bytes = {}, .error = FileError{std::move(contents.failure)}};
    } catch (...) {
        return FileRead{.bytes = {}, .error = FileError{"out of memory"}};
    }
}

std::optional<FileError> LinuxFiles::write(const std::filesystem::path& path, std::string_view bytes) {
    try {
        return writeAtomically(path, bytes);
    } catch (...) {
        return FileError{"out of memory"};
    }
}

} // namespace quillmar
