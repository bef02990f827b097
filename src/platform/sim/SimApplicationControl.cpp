/*
 * Carries out activation and unhiding through the simulated desktop, logging the call first, so
 * one for a process that is not running is recorded yet changes nothing.
 */
#include "platform/sim/SimApplicationControl.hpp"

#include <algorithm>

namespace quillmar {

bool SimApplicationControl::running(std::int32_t pid) {
    const auto apps = desktop_.runningApplications();
    return std::any_of(apps.begin(), apps.end(),
                       [pid](const RunningApplication& app) { return app.pid == pid; });
}

bool SimApplicationControl::activate(std::int32_t pid, ActivationOptions options) {
    activations.push_back({pid, options});
    if (!running(pid))
        return false;
    // Front to back, so the first window to pass is the application's front-most one.
    for (AXElement window : desktop_.zOrder()) {
        if (desktop_.windowOwner(window) != pid || desktop_.window(window).minimized)
            continue;
        desktop_.setCurrentSpace(desktop_.window(window).space);
        desktop_.userFocus(window);
        break;
    }
    return true;
}

bool SimApplicationControl::unhide(std::int32_t pid) {
    unhidden.push_back(pid);
    // app() adds an unknown application, so without this check a stale pid would create one.
    if (!running(pid))
        return false;
    desktop_.app(pid).hidden = false;
    return true;
}

} // namespace quillmar
