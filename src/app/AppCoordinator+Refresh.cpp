/*
 * Passes refresh and focus requests to refresh_, and turns the platform's process list into the
 * applications the coordinator works with.
 */
#include "app/AppCoordinator.hpp"

#include "app/RefreshLoop.hpp"

namespace quillmar {

void AppCoordinator::requestRefresh(bool reflow) {
    refresh_->request(reflow);
}

bool AppCoordinator::dragHeld() {
    // Both must agree: a mouse-up the monitor missed must not hold refreshes back for good.
    return drag_ && drag_->pressed() && (pointer_.pressedButtons() & MouseButton::left) != 0;
}

void AppCoordinator::updateFocus() {
    refresh_->updateFocus();
}

std::vector<RunningApp> AppCoordinator::applications() {
    return runningApplications().regular;
}

RunningApps AppCoordinator::runningApplications() {
    RunningApps running;
    // One walk gives both results. Hidden pids are collected before the policy filter, so a hidden
    // background process appears in hiddenPids but not in regular.
    for (const RunningApplication& application : platform_.workspace.runningApplications()) {
        if (application.hidden)
            running.hiddenPids.insert(application.pid);
        if (application.activationPolicy != ActivationPolicy::regular)
            continue;
        if (auto identified = identify(application))
            running.regular.push_back(std::move(*identified));
    }
    return running;
}

std::optional<RunningApp> AppCoordinator::identify(const RunningApplication& application) const {
    // Leaving out this program's own pid is what keeps its menu and settings from becoming the
    // target of window commands. Without a bundle identifier there is nothing to match rules and
    // exclusions by, so such a process is left out too.
    if (application.pid == platform_.workspace.currentProcessIdentifier() || application.terminated ||
        !application.bundleIdentifier)
        return std::nullopt;
    const std::string& bundle = *application.bundleIdentifier;
    return RunningApp{application.pid, application.localizedName.value_or(bundle), bundle,
                      application.hidden};
}

} // namespace quillmar
