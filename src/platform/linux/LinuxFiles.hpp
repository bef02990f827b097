#pragma once

// Files on the local file system.

#include "platform/Files.hpp"

namespace quillmar {

class LinuxFiles final : public Files {
public:
    FileRead read(const std::filesystem::path& path) override;
    std::optional<FileError> write(const std::filesystem::path& path, std::string_view bytes) override;
};

} // namespace quillmar
