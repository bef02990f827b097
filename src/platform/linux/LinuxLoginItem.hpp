#pragma once

// The login item as an XDG autostart entry: "quillmar.desktop" in $XDG_CONFIG_HOME/autostart
// (default ~/.config/autostart), whose command line starts the running program's own file.
// No desktop asks for approval, so requiresApproval never occurs.

#include "platform/LoginItem.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmar {

class LinuxLoginItem final : public LoginItem {
public:
    static constexpr std::string_view entryName = "quillmar.desktop";

    // `folder`: the autostart folder, none when there is no configuration folder; `executable`: the
    // program's own file, none when it cannot be found.
    LinuxLoginItem(std::optional<std::filesystem::path> folder,
                   std::optional<std::filesystem::path> executable);

    // The autostart folder from the environment and the running program's file.
    static LinuxLoginItem fromEnvironment();
    // The autostart folder from given values of XDG_CONFIG_HOME and HOME (either may be null); a
    // relative XDG_CONFIG_HOME is ignored, as the XDG rules ask.
    static std::optional<std::filesystem::path> autostartFolder(const char* xdgConfigHome, const char* home);
    // The file of the running program; none when it was removed or replaced since it started.
    static std::optional<std::filesystem::path> runningExecutable();
    // The entry's whole text.
    static std::string entryText(const std::filesystem::path& executable);

    // Enabled while an entry of ours' name is a regular file that is not hidden (a hidden one is how
    // a user switches an autostart entry off).
    LoginItemStatus status() override;
    std::optional<std::string> registerItem() override;
    std::optional<std::string> unregisterItem() override;

private:
    std::optional<std::filesystem::path> entry() const;

    std::optional<std::filesystem::path> folder_;
    std::optional<std::filesystem::path> executable_;
};

} // namespace quillmar
