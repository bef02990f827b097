/*
 * Builds the list from the desktop's current pass: root state first, then the clients in the
 * pass's order, each looked up again, filtered by the option bits and turned into an entry. A
 * broken connection gives no list at all, while a missing window manager gives an empty one and is
 * noted on the desktop.
 */
#include "platform/x11/X11WindowList.hpp"

#include "platform/x11/X11RootState.hpp"
#include "platform/x11/X11WindowInfo.hpp"

namespace quillmar {

namespace {

// Window levels as the list reports them: 0 for ordinary windows, so that filtering on the normal
// level keeps exactly the application windows.
std::int64_t layerOf(const X11WindowInfo& info) {
    switch (info.type) {
    case X11WindowType::desktop:
        return -2147483623;
    case X11WindowType::dock:
        return 20;
    case X11WindowType::notification:
    case X11WindowType::splash:
        return 21;
    case X11WindowType::menu:
        return 24;
    default:
        break;
    }
    // Reached only by types without a level of their own: a dock marked below still reports 20.
    // Above is tested first, so a window marked both ways reports 3.
    if (info.state.above)
        return 3;
    if (info.state.below)
        return -1;
    return 0;
}

} // namespace

std::optional<std::vector<WindowListEntry>> X11WindowList::copyWindowInfo(std::uint32_t options) {
    if (desktop_.requests().broken())
        return std::nullopt;
    X11Pass& pass = desktop_.pass();
    const X11RootState& root = pass.root();
    if (!root.managerRunning) {
        desktop_.noteManagerMissing();
        return std::vector<WindowListEntry>{};
    }
    const Point origin = pass.primaryOrigin();
    std::vector<WindowListEntry> entries;
    for (const X11WindowInfo* client : pass.clients()) {
        const X11WindowInfo* info = pass.window(client->window, true);
        // Gone between the list and the read: not listed.
        if (!info)
            continue;
        if ((options & WindowListOption::excludeDesktopElements) && info->type == X11WindowType::desktop)
            continue;
        const bool onscreen =
            info->viewable && !info->state.hidden && onDesktop(info->desktop, root.currentDesktop);
        if ((options & WindowListOption::onScreenOnly) && !onscreen)
            continue;
        WindowListEntry e;
        e.alpha = info->opacity.value_or(1.0);
        e.number = info->window;
        if (info->pid)
            e.ownerPID = *info->pid;
        // From root coordinates to ones counted from the primary origin: with that origin at x
        // 1920, a frame at 2000 is listed at 80.
        e.bounds = info->frame().offsetBy(-origin.x, -origin.y);
        e.layer = layerOf(*info);
        if (info->title)
            e.name = *info->title;
        e.isOnscreen = onscreen;
        entries.push_back(std::move(e));
    }
    return entries;
}

} // namespace quillmar
