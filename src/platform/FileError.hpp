#pragma once

// Why a file could not be written or a folder made, in words for the user ("Permission denied").
// Operations that can fail this way answer std::optional<FileError>: none on success.

#include <string>

namespace quillmar {

struct FileError {
    std::string description;
    int code = 0; // the system's error number, when it gave one: callers tell a full disk from a refusal

    friend bool operator==(const FileError&, const FileError&) = default;
};

} // namespace quillmar
