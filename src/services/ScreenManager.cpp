/*
 * Turns the platform's screens into the sorted display list in one pass: clip the visible frame,
 * flip it, name the display, then sort.
 */
#include "services/ScreenManager.hpp"

#include "services/ScreenSpace.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

namespace quillmar::ScreenManager {

namespace {

// Still in the platform's space, where y grows upwards, so the bottom inset raises the origin. A
// frame from y 0, 1000 high, with insets top 30 and bottom 20 gives y 20 and height 950.
Rect safeRectangle(const Rect& frame, const EdgeInsets& insets) {
    return Rect(frame.minX() + insets.left, frame.minY() + insets.bottom,
                frame.width() - insets.left - insets.right, frame.height() - insets.top - insets.bottom);
}

Rect usableRectangle(const ScreenDescription& screen) {
    const Rect clipped = screen.visibleFrame.intersection(safeRectangle(screen.frame, screen.safeAreaInsets));
    // A safe area that leaves nothing of the visible frame is ignored rather than leaving no room.
    if (clipped.isEmpty())
        return screen.visibleFrame;
    return clipped;
}

std::string identifier(Screens& screens, std::uint32_t displayNumber) {
    if (const auto uuid = screens.displayUUID(displayNumber))
        return uuid->uuidString();
    return std::to_string(displayNumber);
}

} // namespace

std::vector<DisplayInfo> displays(Screens& screens) {
    const auto list = screens.screens();
    // Taken from the full list, before any screen is skipped, so the origin stays put even when
    // the first screen has no display number.
    const double top = ScreenSpace::firstScreenTop(list);

    std::vector<DisplayInfo> result;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& screen = list[i];
        if (!screen.displayNumber)
            continue;
        result.push_back(DisplayInfo{
            .id = identifier(screens, *screen.displayNumber),
            .name = screen.localizedName,
            .bounds = ScreenSpace::mirrored(screen.frame, top),
            .usable = ScreenSpace::mirrored(usableRectangle(screen), top),
            .isPrimary = i == 0,
        });
    }
    // Compares flipped bounds, so the smaller y is the higher display. Displays with the same
    // corner keep the platform's order.
    std::stable_sort(result.begin(), result.end(), [](const DisplayInfo& a, const DisplayInfo& b) {
        if (a.bounds.minX() != b.bounds.minX())
            return a.bounds.minX() < b.bounds.minX();
        return a.bounds.minY() < b.bounds.minY();
    });
    return result;
}

} // namespace quillmar::ScreenManager
