/*
 * Finds the icon to show for a process, given its pid and a wanted size. The process's front-most
 * window comes first: its icon property is read and the entry nearest in size is copied out as
 * pixels. When that yields nothing, the window's class leads to an icon name from the installed
 * applications, kept in a map for later calls. A process without a listed window gets no icon at
 * all.
 */
#include "platform/x11/X11AppIcons.hpp"

#include "platform/x11/X11Replies.hpp"

#include <algorithm>
#include <cstdlib>

namespace quillmar {

std::optional<AppIcon> nearestIcon(const std::vector<std::uint32_t>& property, int size) {
    std::optional<std::size_t> best;
    std::uint64_t bestDistance = 0, bestSide = 0;
    const std::size_t count = property.size();
    // A width or height of 0, or a count of pixels past the end, ends the list: what follows is not
    // an icon.
    for (std::size_t at = 0; at + 2 <= count;) {
        const std::uint64_t width = property[at], height = property[at + 1];
        // Both factors come from 32-bit values, so the 64-bit product cannot overflow.
        const std::uint64_t pixels = width * height;
        // The loop condition keeps `count - at - 2` from wrapping below zero. The bound on pixels
        // also keeps each side within an int for the casts below.
        if (width == 0 || height == 0 || pixels > count - at - 2 || pixels > X11AppIcons::largestIcon)
            break;
        const std::uint64_t side = std::max(width, height);
        const std::uint64_t wanted = static_cast<std::uint64_t>(std::max(size, 0));
        // Wanting 48 with icons of 32 and 64, both distances are 16 and the tie goes to 64.
        const std::uint64_t distance = side > wanted ? side - wanted : wanted - side;
        if (!best || distance < bestDistance || (distance == bestDistance && side > bestSide)) {
            best = at;
            bestDistance = distance;
            bestSide = side;
        }
        at += 2 + static_cast<std::size_t>(pixels);
    }
    if (!best)
        return std::nullopt;
    AppIcon icon;
    icon.width = static_cast<int>(property[*best]);
    icon.height = static_cast<int>(property[*best + 1]);
    const auto first = property.begin() + static_cast<std::ptrdiff_t>(*best + 2);
    icon.pixels.assign(first, first + static_cast<std::ptrdiff_t>(icon.width) * icon.height);
    return icon;
}

std::optional<AppIcon> X11AppIcons::icon(std::int32_t pid, int size) {
    X11Pass& pass = desktop_.pass();
    // The front-most of the process's windows.
    const X11WindowInfo* front = nullptr;
    for (const X11WindowInfo* info : pass.clients())
        if (info->pid == pid) {
            front = info;
            break;
        }
    if (!front)
        return std::nullopt;
    X11Connection& x = desktop_.requests();
    // Several sizes of up to 256 pixels fit well below this; a larger property is read no further.
    constexpr std::uint32_t longs = 4 * 256 * 256;
    auto reply = propertyReply(
        x.xcb(), requestProperty(x.xcb(), front->window, x.ewmh()._NET_WM_ICON, XCB_ATOM_CARDINAL, longs));
    // An icon cut off by the read limit counts as running past the end: 512 × 512 is 262144
    // pixels, which leaves no room for its width and height.
    if (auto own = nearestIcon(cardinals(reply.get()), size))
        return own;
    return entryIcon(front->className);
}

std::optional<AppIcon> X11AppIcons::entryIcon(const std::string& className) {
    if (!installed_ || className.empty())
        return std::nullopt;
    auto known = entryIcons_.find(className);
    if (known == entryIcons_.end()) {
        auto application = installed_->applicationFor(className);
        // An empty name is stored too, so a class without an entry is looked up only once.
        known = entryIcons_.emplace(className, application ? application->icon : std::string()).first;
    }
    if (known->second.empty())
        return std::nullopt;
    return AppIcon{.name = known->second};
}

} // namespace quillmar
