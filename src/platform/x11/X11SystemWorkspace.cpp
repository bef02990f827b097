/*
 * Derives the list of applications and the frontmost one from the windows the manager lists.
 * Windows are grouped by the process id they report, and a window without one contributes nothing.
 * Both queries read from the desktop's current pass, while the program's own process id is fixed
 * at construction.
 */
#include "platform/x11/X11SystemWorkspace.hpp"

#include "platform/x11/X11RootState.hpp"
#include "platform/x11/X11WindowInfo.hpp"

#include <unistd.h>

#include <unordered_map>

namespace quillmar {

X11SystemWorkspace::X11SystemWorkspace(X11Desktop& desktop)
    : desktop_(desktop), pid_(static_cast<std::int32_t>(::getpid())) {}

std::vector<RunningApplication> X11SystemWorkspace::runningApplications() {
    X11Pass& pass = desktop_.pass();
    const X11RootState& root = pass.root();
    if (!root.managerRunning)
        desktop_.noteManagerMissing();
    pass.clients();
    std::vector<RunningApplication> apps;
    std::unordered_map<std::int32_t, std::size_t> index;
    index.reserve(root.clients.size());
    // In the manager's order of its clients.
    for (xcb_window_t w : root.clients) {
        const X11WindowInfo* info = pass.window(w);
        if (!info || !info->pid)
            continue;
        // Positions are stored rather than pointers, as `apps` moves its elements when it grows.
        // Windows of processes 5, 8, 5 give entries 0 and 1, and the third window updates entry 0.
        auto [at, added] = index.try_emplace(*info->pid, apps.size());
        if (added) {
            RunningApplication a;
            a.pid = *info->pid;
            a.activationPolicy = ActivationPolicy::accessory;
            apps.push_back(a);
        }
        RunningApplication& app = apps[at->second];
        // The first window with a class names the application; later ones cannot rename it.
        if (!info->className.empty() && !app.localizedName) {
            app.localizedName = info->className;
            app.bundleIdentifier = info->className;
        }
        // An application with a window of its own in the task list is a regular one.
        if (info->type == X11WindowType::normal && !info->state.skipTaskbar)
            app.activationPolicy = ActivationPolicy::regular;
    }
    return apps;
}

std::optional<std::int32_t> X11SystemWorkspace::frontmostApplication() {
    X11Pass& pass = desktop_.pass();
    const xcb_window_t active = pass.root().active;
    if (active == XCB_NONE)
        return std::nullopt;
    const X11WindowInfo* info = pass.window(active);
    // An active window that cannot be read or names no process counts as no frontmost application.
    if (!info || !info->pid)
        return std::nullopt;
    return info->pid;
}

std::int32_t X11SystemWorkspace::currentProcessIdentifier() {
    return pid_;
}

} // namespace quillmar
