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

std::optional<std::string> LinuxFiles::write(const std::filesystem::path& path, std::string_view bytes) {
    try {
        return writeAtomically(path, bytes);
    } catch (...) {
        return "out of memory";
    }
}

} // namespace quillmar
