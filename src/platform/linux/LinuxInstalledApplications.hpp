#pragma once

// Installed applications from the XDG desktop entries, started with posix_spawn.
//
// Every lookup reads the folders afresh: it happens only when a saved arrangement asks for missing
// applications, and a cache would have to notice installs and removals.

#include "platform/InstalledApplications.hpp"
#include "platform/Log.hpp"
#include "platform/linux/ChildReaper.hpp"
#include "runtime/Loop.hpp"

#include <filesystem>
#include <vector>

namespace quillmar {

class LinuxInstalledApplications final : public InstalledApplications {
public:
    // `folders` in precedence order; applicationFolders() gives the user's.
    LinuxInstalledApplications(Loop& loop, Log& log, std::vector<std::filesystem::path> folders);

    // The first usable entry, in precedence order, whose StartupWMClass equals the identifier; else the
    // one whose id does. A file earlier in precedence hides a later one with its id even when it is not
    // usable itself (a user's Hidden copy deletes the application).
    std::optional<InstalledApplication> applicationFor(std::string_view identifier) override;
    void openApplication(const InstalledApplication& application, LaunchCompletion completion) override;

private:
    Loop& loop_;
    Log& log_;
    std::vector<std::filesystem::path> folders_;
    ChildReaper reaper_;
};

} // namespace quillmar
