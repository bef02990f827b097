#include "platform/x11/X11SystemWorkspace.hpp"

#include "platform/x11/X11RootState.hpp"
#include "platform/x11/X11WindowInfo.hpp"

#include <unistd.h>

#include <algorithm>

namespace quillmar {

std::vector<RunningApplication> X11SystemWorkspace::runningApplications() {
    X11Connection& x = desktop_.requests();
    X11RootState root = readRootState(x);
    if (!root.managerRunning)
        desktop_.noteManagerMissing();
    std::vector<RunningApplication> apps;
    for (auto& info :
         readWindows(x, root.clients, X11Fields::identity | X11Fields::naming | X11Fields::status)) {
        if (!info || !info->pid)
            continue;
        auto app = std::find_if(apps.begin(), apps.end(),
                                [&](const RunningApplication& a) { return a.pid == *info->pid; });
        if (app == apps.end()) {
            RunningApplication a;
            a.pid = *info->pid;
            a.activationPolicy = ActivationPolicy::accessory;
            apps.push_back(a);
            app = apps.end() - 1;
        }
        if (!info->className.empty() && !app->localizedName) {
            app->localizedName = info->className;
            app->bundleIdentifier = info->className;
        }
        // An application with a window of its own in the task list is a regular one.
        if (info->type == X11WindowType::normal && !info->state.skipTaskbar)
            app->activationPolicy = ActivationPolicy::regular;
    }
    return apps;
}

std::optional<std::int32_t> X11SystemWorkspace::frontmostApplication() {
    X11Connection& x = desktop_.requests();
    const xcb_window_t active = readRootState(x).active;
    if (active == XCB_NONE)
        return std::nullopt;
    auto info = readWindow(x, active, X11Fields::identity);
    if (!info || !info->pid)
        return std::nullopt;
    return info->pid;
}

std::int32_t X11SystemWorkspace::currentProcessIdentifier() {
    return static_cast<std::int32_t>(::getpid());
}

} // namespace quillmar
