#pragma once

// Installed applications from the XDG desktop entries, started with posix_spawn.
//
// Every lookup reads the folders afresh: it happens only when a saved arrangement asks for missing
// applications (or an icon is wanted), and a cache would have to notice installs and removals. Entries
// larger than maximumEntrySize are passed over unread.

#include "platform/InstalledApplications.hpp"
#include "platform/Log.hpp"
#include "platform/linux/ChildReaper.hpp"
#include "platform/linux/DesktopEntryLookup.hpp"
#include "runtime/Loop.hpp"

#include <filesystem>
#include <memory>
#include <string>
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
    // Lists the folders on one turn, then reads one entry per turn.
    void findApplication(std::string identifier, LookupCompletion completion) override;
    void openApplication(const InstalledApplication& application, LaunchCompletion completion) override;

private:
    using Self = std::weak_ptr<LinuxInstalledApplications*>;

    DesktopEntryLookup lookup(std::string identifier) const;
    static void advance(Self self, std::shared_ptr<DesktopEntryLookup> lookup, LookupCompletion completion);

    Loop& loop_;
    Log& log_;
    std::vector<std::filesystem::path> folders_;
    ChildReaper reaper_;
    // Posted steps of a lookup hold this weakly, so they end when the object goes.
    std::shared_ptr<LinuxInstalledApplications*> self_ = std::make_shared<LinuxInstalledApplications*>(this);
};

} // namespace quillmar
