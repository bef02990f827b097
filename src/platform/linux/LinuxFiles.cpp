#include "platform/linux/LinuxFiles.hpp"

#include "platform/AtomicFile.hpp"

namespace quillmar {

std::optional<std::string> LinuxFiles::read(const std::filesystem::path& path) {
    return readRegularFile(path, maximumSize).bytes;
}

std::optional<std::string> LinuxFiles::write(const std::filesystem::path& path, std::string_view bytes) {
    return writeAtomically(path, bytes);
}

} // namespace quillmar
