/*
 * Sizes a preview panel around an image and places it beside a point. Fitting comes first, because
 * the panel's size decides which side of the point it takes and how it is clamped. Placement is
 * worked out with y upwards and only the finished panel is mirrored, while the image and caption
 * are written directly with y downwards.
 */
#include "services/StackPreviewLayout.hpp"

#include "services/ScreenSpace.hpp"

#include <algorithm>
#include <cmath>

namespace quillmar::StackPreview {

namespace {

// Room around the image, and above it for the caption.
constexpr double inset = 8;
constexpr double titleHeight = 26;
constexpr double minimumWidth = 160;
constexpr double pointerGap = 28;
constexpr double screenMargin = 8;

std::optional<Rect> visibleFrame(Point near, const std::vector<ScreenDescription>& screens,
                                 const std::optional<CaptureScreen>& mainScreen) {
    // The full frame is tested but the visible one returned, so a point over a reserved screen
    // edge still selects its own screen.
    for (const ScreenDescription& screen : screens)
        if (screen.frame.contains(near))
            return screen.visibleFrame;
    if (mainScreen)
        return mainScreen->visibleFrame;
    return std::nullopt;
}

} // namespace

Size maximumImage(PreviewSize size) {
    switch (size) {
    case PreviewSize::small:
        return {260, 180};
    case PreviewSize::medium:
        return {360, 240};
    case PreviewSize::large:
        return {480, 320};
    }
    return {360, 240};
}

PanelLayout panelLayout(Size image, Size maxImage, Point near, const std::vector<ScreenDescription>& screens,
                        const std::optional<CaptureScreen>& mainScreen) {
    // In a 360 x 240 box, a 1600 x 800 image has aspect 2, above the box's 1.5, and becomes 360 x
    // 180. A 400 x 800 image becomes 120 x 240, and its width is then raised to 160 with the
    // height unchanged.
    const double aspect = image.width / std::max(1.0, image.height);
    double width = 0;
    double height = 0;
    if (aspect > maxImage.width / maxImage.height) {
        width = maxImage.width;
        height = maxImage.width / aspect;
    } else {
        width = maxImage.height * aspect;
        height = maxImage.height;
    }
    width = std::max(minimumWidth, std::round(width));
    height = std::round(height);

    const double panelWidth = width + 2 * inset;
    const double panelHeight = height + 2 * inset + titleHeight;
    double x = near.x + pointerGap;
    double y = near.y - panelHeight / 2;
    if (const auto visible = visibleFrame(near, screens, mainScreen)) {
        if (x + panelWidth > visible->maxX() - screenMargin)
            x = near.x - pointerGap - panelWidth;
        // The upper limit is applied last, so a panel too large for the screen keeps its margin at
        // the right and, with y upwards, at the top. std::clamp would be undefined there, as its
        // bounds would cross.
        x = std::min(std::max(x, visible->minX() + screenMargin),
                     visible->maxX() - panelWidth - screenMargin);
        y = std::min(std::max(y, visible->minY() + screenMargin),
                     visible->maxY() - panelHeight - screenMargin);
    }

    // Bottom-left to top-left: the panel against the first screen, the subviews against the panel.
    const Rect panel =
        ScreenSpace::mirrored(Rect(x, y, panelWidth, panelHeight), ScreenSpace::firstScreenTop(screens));
    // The image starts 34 points down (26 + 8). The caption spans 12 to 30, leaving 4 points above
    // the image, with 10 points free on either side.
    const Rect imageFrame(inset, panelHeight - inset - height, width, height);
    const Rect caption(10, panelHeight - (height + 12) - 18, width - 4, 18);
    return {panel, imageFrame, caption};
}

} // namespace quillmar::StackPreview
