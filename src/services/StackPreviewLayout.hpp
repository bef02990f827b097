#pragma once

// Where the preview panel goes and how its image and caption sit inside it. Pure functions.

#include "models/PreviewSize.hpp"
#include "models/Rect.hpp"
#include "platform/Screens.hpp"
#include "platform/WindowCapture.hpp"

#include <optional>
#include <vector>

namespace quillmar::StackPreview {

// The largest image box a preview of that size shows, in points.
Size maximumImage(PreviewSize size);

// The panel in the global top-left space, the image and the caption in the panel's own top-left space.
struct PanelLayout {
    Rect panel;
    Rect image;
    Rect caption;

    friend bool operator==(const PanelLayout&, const PanelLayout&) = default;
};

// The image fitted into `maxImage` (at least 160 points wide), with room for the caption, placed 28
// points right of `near` (left of it when it would not fit) and centred on it vertically, kept 8 points
// inside the visible frame of the screen holding `near`, else of the main screen. `near` and the
// screens are in the platform's bottom-left screen space; the panel is turned into the global space
// against the first screen.
PanelLayout panelLayout(Size image, Size maxImage, Point near, const std::vector<ScreenDescription>& screens,
                        const std::optional<CaptureScreen>& mainScreen);

} // namespace quillmar::StackPreview
