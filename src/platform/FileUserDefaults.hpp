#pragma once

// The user-defaults store on disk: one file per key in one folder, by default
// $XDG_CONFIG_HOME/quillmar (or ~/.config/quillmar).
//
// Settings hold window titles, which may name documents, so files are the owner's only. A value is
// replaced atomically: it is written to a temporary file in the same folder, flushed, and renamed
// over the old one, so a crash mid-save leaves the previous value whole.

#include "platform/UserDefaults.hpp"

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quillmar {

class FileUserDefaults : public UserDefaults {
public:
    explicit FileUserDefaults(std::filesystem::path folder);

    // The standard folder from the environment; none when neither variable gives an absolute path.
    static std::optional<std::filesystem::path> standardFolder();
    // The same from given values of XDG_CONFIG_HOME and HOME (either may be null). A relative
    // XDG_CONFIG_HOME is ignored, as the XDG rules ask.
    static std::optional<std::filesystem::path> standardFolder(const char* xdgConfigHome, const char* home);

    // The file name a key is kept under: ASCII letters, digits, '.', '-' and '_' stay, every other
    // byte and a leading '.' become %XX. No key can therefore name a folder, a hidden file (where
    // temporary files live) or a path outside the folder. Empty for the empty key, which is refused.
    static std::string fileName(std::string_view key);

    const std::filesystem::path& folder() const { return folder_; }

    std::optional<std::string> data(std::string_view key) const override;
    // Refuses a key whose stored value was last found present but unreadable (no permission, an I/O
    // error, not a plain file), so a save never replaces settings that could not be read.
    bool setData(std::string_view key, std::string_view bytes) override;

protected:
    // The last step of a save: moves the flushed temporary file over the key's file.
    // Tests override it to stop a save just before the rename.
    virtual bool replace(const std::filesystem::path& temporary, const std::filesystem::path& destination);

private:
    static std::optional<std::string> readFile(const std::filesystem::path& path);
    bool ensureFolder() const;

    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    mutable std::set<std::string> unreadable_;
};

} // namespace quillmar
