#include "platform/linux/LinuxFiles.hpp"

#include "platform/AtomicFile.hpp"

namespace quillmar {

std::optional<std::string> LinuxFiles::read(const std::filesystem::path& path) {
    try {
        return readRegularFile(path, maximumSize).bytes;
    } catch (...) {
        return std::nullopt; // out of memory: unreadable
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
