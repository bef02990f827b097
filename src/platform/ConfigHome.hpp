#pragma once

// The user's configuration folder by the XDG base-directory rules: $XDG_CONFIG_HOME, else
// $HOME/.config. A relative XDG_CONFIG_HOME is ignored, as the rules ask.

#include <filesystem>
#include <optional>

namespace quillmar {

// From given values of XDG_CONFIG_HOME and HOME (either may be null); none when neither gives an
// absolute path.
inline std::optional<std::filesystem::path> configHome(const char* xdgConfigHome, const char* home) {
    if (xdgConfigHome != nullptr) {
        std::filesystem::path config(xdgConfigHome);
        if (config.is_absolute())
            return config;
    }
    if (home != nullptr) {
        std::filesystem::path base(home);
        if (base.is_absolute())
            return base / ".config";
    }
    return std::nullopt;
}

} // namespace quillmar
