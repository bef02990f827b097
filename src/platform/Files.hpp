#pragma once

// Reading and writing whole files the user chose (settings exports).
//
// What an implementation must do:
// - read: the whole file, or why not when it is missing, is not a regular file (a FIFO or device is
//   never opened), is larger than maximumSize, or cannot be read;
// - write: replace the file atomically — afterwards it holds the new bytes whole or is as it was —
//   with owner-only permissions for a new file; none on success, else the failure in words shown to
//   the user. The file's folder is not created.

#include "platform/FileError.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmar {

// A whole-file read: the bytes, or why there are none. As with a write, the error is none on success.
struct FileRead {
    std::string bytes;
    std::optional<FileError> error;

    friend bool operator==(const FileRead&, const FileRead&) = default;
};

class Files {
public:
    // Far above any settings record, so a runaway or hostile file is never read whole.
    static constexpr std::size_t maximumSize = 8 * 1024 * 1024;

    virtual ~Files() = default;

    virtual FileRead read(const std::filesystem::path& path) = 0;
    virtual std::optional<FileError> write(const std::filesystem::path& path, std::string_view bytes) = 0;
};

} // namespace quillmar
