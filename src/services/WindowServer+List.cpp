/*
 * Reads the window list through the platform and turns its loosely filled entries into
 * VisibleWindow values. visibleWindows() and allWindows() only choose the option bits; windows()
 * does the query and passes each entry through parse(), which drops the unusable ones.
 */
#include "services/WindowServer.hpp"

namespace quillmar::WindowServer {

namespace {

std::optional<VisibleWindow> parse(const WindowListEntry& entry) {
    // Fully transparent windows cannot be seen; an entry that says nothing of its alpha stays.
    if (entry.alpha && !(*entry.alpha > 0))
        return std::nullopt;
    if (!entry.number || !entry.ownerPID || !entry.bounds)
        return std::nullopt;
    // A missing layer counts as 0, the ordinary layer that matchingWindow() accepts, and a missing
    // on-screen flag counts as off screen.
    return VisibleWindow{
        .id = static_cast<std::uint32_t>(*entry.number),
        .pid = static_cast<std::int32_t>(*entry.ownerPID),
        .frame = *entry.bounds,
        .layer = entry.layer.value_or(0),
        .title = entry.name.value_or(std::string()),
        .onScreen = entry.isOnscreen.value_or(false),
    };
}

} // namespace

std::vector<VisibleWindow> windows(WindowList& list, std::uint32_t options) {
    const auto entries = list.copyWindowInfo(options);
    if (!entries)
        return {};
    std::vector<VisibleWindow> result;
    result.reserve(entries->size());
    for (const auto& entry : *entries) {
        // Dropped entries leave no gap and the rest keep their order, which backToFront() relies
        // on when it takes an index as depth.
        if (auto window = parse(entry))
            result.push_back(std::move(*window));
    }
    return result;
}

std::vector<VisibleWindow> visibleWindows(WindowList& list) {
    return windows(list, WindowListOption::onScreenOnly | WindowListOption::excludeDesktopElements);
}

std::vector<VisibleWindow> allWindows(WindowList& list) {
    return windows(list, WindowListOption::all | WindowListOption::excludeDesktopElements);
}

} // namespace quillmar::WindowServer
