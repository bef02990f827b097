#include "platform/linux/LinuxInstalledApplications.hpp"

#include "platform/linux/ApplicationEntry.hpp"
#include "platform/linux/DesktopEntry.hpp"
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

std::optional<InstalledApplication> LinuxInstalledApplications::applicationFor(std::string_view identifier) {
    const char* searchPath = std::getenv("PATH");
    const ProgramTest installed = [searchPath](std::string_view program) {
        return isInstalledProgram(program, searchPath);
    };
    std::optional<InstalledApplication> byId;
    for (auto& file : desktopFiles(folders_)) {
        const auto text = readText(file.path);
        const auto entry = text ? DesktopEntry::parse(*text) : std::nullopt;
        if (!entry)
            continue;
        const bool byClass = entry->startupWMClass == identifier;
        if (!byClass && (byId || file.id != identifier))
            continue;
        auto verdict = applicationEntry(*entry, file.id, file.path, installed);
        if (!verdict.application) {
            log_.write(category, LogLevel::info,
                       "Passed over " + file.path.string() + " for " + std::string(identifier) + ": " +
                           verdict.refusal);
            continue;
        }
        if (byClass)
            return std::move(verdict.application);
        byId = std::move(verdict.application);
    }
    return byId;
}

void LinuxInstalledApplications::openApplication(const InstalledApplication& application,
                                                 LaunchCompletion completion) {
    const SpawnResult spawned = spawnProgram(application.arguments);
    LaunchResult result;
    if (spawned.error == 0) {
        reaper_.watch(spawned.pid);
        result.pid = static_cast<std::int32_t>(spawned.pid);
        log_.write(category, LogLevel::info,
                   "Started " + application.id + " as process " + std::to_string(spawned.pid));
    } else {
        result.error = std::error_code(spawned.error, std::generic_category()).message();
        log_.write(category, LogLevel::error, "Could not start " + application.id + ": " + result.error);
    }
    loop_.post([completion = std::move(completion), result = std::move(result)] { completion(result); });
}

} // namespace quillmar
