#include "platform/x11/X11ApplicationControl.hpp"

#include "platform/x11/X11Requests.hpp"
#include "platform/x11/X11RootState.hpp"

#include <algorithm>

namespace quillmar {

std::vector<const X11WindowInfo*> X11ApplicationControl::windowsOf(X11Pass& pass, std::int32_t pid) {
    std::vector<const X11WindowInfo*> windows;
    if (pid <= 0)
        return windows;
    for (const X11WindowInfo* info : pass.clients())
        if (info->pid == pid)
            windows.push_back(info);
    return windows;
}

bool X11ApplicationControl::activate(std::int32_t pid, ActivationOptions options) {
    X11Pass& pass = desktop_.pass();
    const auto windows = windowsOf(pass, pid);
    if (windows.empty())
        return false;
    // Activating a minimized window restores it: only when the process has nothing else to show.
    auto front =
        std::find_if(windows.begin(), windows.end(), [](const X11WindowInfo* w) { return !w->state.hidden; });
    const X11WindowInfo* target = front != windows.end() ? *front : windows.front();
    const X11RootState& root = pass.root();
    std::optional<std::uint32_t> desktop;
    if (!onDesktop(target->desktop, root.currentDesktop))
        desktop = target->desktop;
    X11Connection& x = desktop_.requests();
    if (options == ActivationOptions::allWindows) {
        // Back to front, so that their order among themselves stays; the target comes last, on top.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            const X11WindowInfo* w = *it;
            if (w != target && !w->state.hidden && onDesktop(w->desktop, target->desktop))
                requestRaise(x, w->window);
        }
    }
    requestActivate(x, target->window, root.active, desktop, desktop_.eventTime());
    // Focus, stacking and perhaps the desktop change.
    desktop_.endPass();
    return true;
}

bool X11ApplicationControl::unhide(std::int32_t pid) {
    return !windowsOf(desktop_.pass(), pid).empty();
}

} // namespace quillmar
