#include "platform/x11/X11Frame.hpp"

#include <algorithm>

namespace quillmar {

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
