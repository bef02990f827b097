/*
 * Keeps a table of scripted applications and plays their launches back over the loop. Lookups read
 * the table by its identifier key, while a launch finds its entry by the application's own id.
 * openApplication settles the outcome and pid at the call, then after the scripted delay adds the
 * process to the desktop and completes; the windows open later still. The delayed launch steps
 * hold a weak self_, so they do nothing once this object is gone.
 */
#include "platform/sim/SimInstalledApplications.hpp"

#include <algorithm>

namespace quillmar {

SimInstalledApplications::SimInstalledApplications(Loop& loop, SimDesktop& desktop)
    : loop_(loop), desktop_(desktop) {}

void SimInstalledApplications::install(std::string identifier, InstalledApplication application,
                                       SimLaunch launch) {
    // The entry takes a copy of the identifier, since the next line moves the original into the
    // key.
    Installed installed{identifier, std::move(application), std::move(launch)};
    table_.insert_or_assign(std::move(identifier), std::move(installed));
}

std::optional<InstalledApplication> SimInstalledApplications::applicationFor(std::string_view identifier) {
    lookups.emplace_back(identifier);
    const auto found = table_.find(identifier);
    if (found == table_.end())
        return std::nullopt;
    return found->second.application;
}

void SimInstalledApplications::findApplication(std::string identifier, LookupCompletion completion) {
    // Answered as the table stands when asked, on the next turn.
    std::optional<InstalledApplication> answer = applicationFor(identifier);
    // The closure holds nothing of this object, so the lookup completes even if the object is
    // destroyed before that turn.
    loop_.post([completion = std::move(completion), answer = std::move(answer)] { completion(answer); });
}

void SimInstalledApplications::openApplication(const InstalledApplication& application,
                                               LaunchCompletion completion) {
    launches.push_back(application.id);
    const Installed* installed = installedById(application.id);
    const Duration delay = installed ? installed->launch.delay : Duration{};
    LaunchResult result;
    if (!installed)
        result.error = "The application is not installed.";
    else if (installed->launch.error)
        result.error = *installed->launch.error;
    else
        result.pid = installed->launch.pid.value_or(freePid());
    // Copied now, so a later install does not change a launch already under way.
    std::optional<Installed> starting;
    if (result.pid)
        starting = *installed;
    auto deliver = [alive = std::weak_ptr<SimInstalledApplications*>(self_), starting = std::move(starting),
                    result = std::move(result), completion = std::move(completion)] {
        const auto self = alive.lock();
        if (!self)
            return;
        // The process is on the desktop before the completion hears its pid.
        if (starting)
            (*self)->start(*starting, *result.pid);
        completion(result);
    };
    loop_.postAfter(delay, std::move(deliver));
}

const SimInstalledApplications::Installed*
SimInstalledApplications::installedById(std::string_view id) const {
    for (const auto& [identifier, installed] : table_) {
        // Entries may share an id; the first in identifier order wins.
        if (installed.application.id == id)
            return &installed;
    }
    return nullptr;
}

std::int32_t SimInstalledApplications::freePid() {
    const auto running = desktop_.runningApplications();
    // With 9000 already running the search stops at 9001 and returns it, leaving 9002 as the next
    // candidate, so two launches still waiting do not draw the same number.
    while (std::any_of(running.begin(), running.end(), [&](const auto& app) { return app.pid == nextPid_; }))
        ++nextPid_;
    return nextPid_++;
}

void SimInstalledApplications::start(const Installed& installed, std::int32_t pid) {
    desktop_.addApplication(
        SimApplication{.pid = pid, .bundle = installed.identifier, .name = installed.application.name});
    if (installed.launch.windows.empty())
        return;
    // The windows are copied because `installed` belongs to the launch's closure, which may be
    // gone when this runs.
    auto show = [alive = std::weak_ptr<SimInstalledApplications*>(self_), pid,
                 windows = installed.launch.windows] {
        const auto self = alive.lock();
        if (!self)
            return;
        for (const auto& window : windows)
            (*self)->desktop_.openWindow(pid, window);
    };
    loop_.postAfter(installed.launch.windowDelay, std::move(show));
}

} // namespace quillmar
