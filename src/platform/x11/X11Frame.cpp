/*
 * Plain arithmetic between a client's rectangle and the frame around it, with no X request made.
 * The property's values are checked and turned into extents, which then either grow a client
 * rectangle to its outer one or shrink an outer size to the client's.
 */
#include "platform/x11/X11Frame.hpp"

#include <algorithm>

namespace quillmar {

std::optional<FrameExtents> frameExtentsFrom(const std::vector<std::uint32_t>& values, const Size& screen) {
    if (values.size() != 4)
        return std::nullopt;
    const double limits[4] = {screen.width, screen.width, screen.height, screen.height};
    // On a screen 1920 wide, a left border of 1920 passes and 1921 does not; 0xFFFFFFFF reads as
    // -1 and is refused.
    for (std::size_t i = 0; i < 4; ++i)
        if (static_cast<std::int32_t>(values[i]) < 0 || static_cast<double>(values[i]) > limits[i])
            return std::nullopt;
    return FrameExtents{static_cast<double>(values[0]), static_cast<double>(values[1]),
                        static_cast<double>(values[2]), static_cast<double>(values[3])};
}

Rect outerFrame(const Rect& client, const FrameExtents& extents) {
    return Rect(client.origin.x - extents.left, client.origin.y - extents.top,
                client.size.width + extents.left + extents.right,
                client.size.height + extents.top + extents.bottom);
}

Size clientSizeFor(const Size& outer, const FrameExtents& extents) {
    return Size{std::max(1.0, outer.width - extents.left - extents.right),
                std::max(1.0, outer.height - extents.top - extents.bottom)};
}

} // namespace quillmar
