/*
 * Passes lookups and activation requests on to activation_, and filters the application list by
 * pid for callers that want the applications without windows.
 */
#include "app/AppCoordinator.hpp"

#include "app/WindowActivation.hpp"

#include <algorithm>

namespace quillmar {

std::optional<RunningApplication> AppCoordinator::runningApplication(std::int32_t pid) {
    return activation_->runningApplication(pid);
}

std::vector<RunningApp>
AppCoordinator::applicationsWithoutWindows(const std::unordered_set<std::int32_t>& pids) {
    // applications() builds a new list, so erasing from it touches no shared state. With pids {10,
    // 12}, applications 10, 11 and 12 leave only 11; an empty set keeps them all.
    std::vector<RunningApp> list = applications();
    std::erase_if(list, [&](const RunningApp& application) { return pids.contains(application.pid); });
    return list;
}

void AppCoordinator::activate(const WindowID& id) {
    activation_->activate(id);
}

void AppCoordinator::activateOtherSpaceWindow(std::int32_t pid, std::uint32_t windowID,
                                              const std::string& title) {
    activation_->activateOtherSpaceWindow(pid, windowID, title);
}

void AppCoordinator::activateApplication(std::int32_t pid) {
    activation_->activateApplication(pid);
}

} // namespace quillmar
