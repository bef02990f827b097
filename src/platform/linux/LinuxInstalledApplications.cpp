/*
 * Looks up installed applications and starts them. applicationFor() runs a DesktopEntryLookup to
 * its end in one call, while findApplication() posts the same search to the loop as a chain of
 * turns, where advance() reads one file and posts itself again. The chain reaches the object
 * through a weak pointer checked on each turn, so once the object is gone it stops and the
 * completion is not called.
 */
#include "platform/linux/LinuxInstalledApplications.hpp"

#include "platform/linux/ApplicationEntry.hpp"
#include "platform/linux/DesktopFiles.hpp"
#include "platform/linux/Programs.hpp"

#include <cstdlib>
#include <system_error>

namespace quillmar {

namespace {

constexpr std::string_view category = "Applications";

} // namespace

LinuxInstalledApplications::LinuxInstalledApplications(Loop& loop, Log& log,
                                                       std::vector<std::filesystem::path> folders)
    : loop_(loop), log_(log), folders_(std::move(folders)), reaper_(loop) {}

DesktopEntryLookup LinuxInstalledApplications::lookup(std::string identifier) const {
    // Copied: the environment may change before a lookup spread over turns ends.
    std::optional<std::string> searchPath;
    if (const char* path = std::getenv("PATH"))
        searchPath = path;
    // An unset PATH is passed on as null and so stays distinct from an empty one.
    ProgramTest installed = [searchPath](std::string_view program) {
        return isInstalledProgram(program, searchPath ? searchPath->c_str() : nullptr);
    };
    return DesktopEntryLookup(desktopFiles(folders_), std::move(identifier), std::move(installed), log_,
                              std::string(category));
}

std::optional<InstalledApplication> LinuxInstalledApplications::applicationFor(std::string_view identifier) {
    DesktopEntryLookup search = lookup(std::string(identifier));
    while (search.step()) {
    }
    return search.answer();
}

void LinuxInstalledApplications::findApplication(std::string identifier, LookupCompletion completion) {
    loop_.post([self = Self(self_), identifier = std::move(identifier), completion = std::move(completion)] {
        const auto alive = self.lock();
        if (!alive)
            return;
        // Shared, so that successive turns advance the same search and keep its position.
        auto search = std::make_shared<DesktopEntryLookup>((*alive)->lookup(identifier));
        (*alive)->loop_.post([self, search, completion] { advance(self, search, completion); });
    });
}

void LinuxInstalledApplications::advance(Self self, std::shared_ptr<DesktopEntryLookup> search,
                                         LookupCompletion completion) {
    const auto alive = self.lock();
    if (!alive)
        return;
    // True means that files remain to be read, not that one matched.
    if (search->step()) {
        (*alive)->loop_.post([self = std::move(self), search = std::move(search),
                              completion = std::move(completion)] { advance(self, search, completion); });
        return;
    }
    completion(search->answer());
}

void LinuxInstalledApplications::openApplication(const InstalledApplication& application,
                                                 LaunchCompletion completion) {
    const SpawnResult spawned = spawnProgram(application.arguments);
    LaunchResult result;
    if (spawned.error == 0) {
        // Watched only on success, as a failed start leaves no process to collect.
        reaper_.watch(spawned.pid);
        result.pid = static_cast<std::int32_t>(spawned.pid);
        log_.write(category, LogLevel::info,
                   "Started " + application.id + " as process " + std::to_string(spawned.pid));
    } else {
        result.error = std::error_code(spawned.error, std::generic_category()).message();
        log_.write(category, LogLevel::error, "Could not start " + application.id + ": " + result.error);
    }
    // Both outcomes are posted rather than reported inside the call. The closure holds nothing of
    // this object, so unlike a lookup's it can still report after the object is gone.
    loop_.post([completion = std::move(completion), result = std::move(result)] { completion(result); });
}

} // namespace quillmar
