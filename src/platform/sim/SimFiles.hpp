#pragma once

// Simulated files: a table of paths and contents. A test can make the next writes fail with a
// description, and sees every write attempted.

#include "platform/Files.hpp"

#include <map>
#include <string>
#include <vector>

namespace quillmar {

class SimFiles final : public Files {
public:
    FileRead read(const std::filesystem::path& path) override {
        const auto found = contents.find(path);
        if (found == contents.end())
            return FileRead{.bytes = {}, .error = FileError{"No such file or directory"}};
        if (found->second.size() > maximumSize)
            return FileRead{.bytes = {},
                            .error = FileError{"larger than " + std::to_string(maximumSize) + " bytes"}};
        return FileRead{.bytes = found->second, .error = std::nullopt};
    }

    std::optional<FileError> write(const std::filesystem::path& path, std::string_view bytes) override {
        writes.push_back(path);
        if (writeFailure)
            return FileError{*writeFailure};
        contents[path] = std::string(bytes);
        return std::nullopt;
    }

    std::map<std::filesystem::path, std::string> contents;
    std::vector<std::filesystem::path> writes;
    std::optional<std::string> writeFailure; // the description the next writes fail with
};

} // namespace quillmar
