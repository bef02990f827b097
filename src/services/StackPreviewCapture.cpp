/*
 * Turns a window number into an image through two awaited platform requests, first the list of
 * windows and then the capture. The listed frame decides the pixel size, so the second request
 * cannot start before the first has answered. The helpers compute that size and reject unusable
 * images, and a failure at any step ends in an empty optional.
 */
#include "services/StackPreviewCapture.hpp"

#include "runtime/OneShot.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace quillmar::StackPreview {

namespace {

std::int32_t truncatedPixels(double value) {
    // The range must be settled before the cast, because converting a NaN or an out-of-range
    // double to an integer is undefined.
    if (!std::isfinite(value) || value <= 0)
        return 0;
    constexpr double limit = std::numeric_limits<std::int32_t>::max();
    return value >= limit ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(value);
}

} // namespace

double captureScale(const std::optional<CaptureScreen>& mainScreen) {
    if (!mainScreen)
        return 2;
    return std::max(mainScreen->backingScale, 1.0);
}

PixelSize captureSize(Rect frame, double maxWidth, double scale) {
    const double width = std::min(maxWidth, frame.width());
    // The height follows the width's ratio: a 1440 x 900 frame with a 720 limit becomes 720 x 450
    // points, or 1440 x 900 pixels at scale 2. A narrower window keeps its size, and the lower
    // bound of 1 avoids dividing by a zero width.
    const double height = frame.height() * (width / std::max(1.0, frame.width()));
    return {truncatedPixels(width * scale), truncatedPixels(height * scale)};
}

bool hasContents(const WindowImage& image) {
    if (image.width <= 0 || image.height <= 0 || image.stride % 4 != 0 ||
        std::int64_t{image.stride} < std::int64_t{image.width} * 4)
        return false;
    const auto rowLength = static_cast<std::size_t>(image.stride / 4);
    // Dividing instead of multiplying rowLength by height avoids overflow. The checks above make
    // rowLength at least 1.
    if (image.pixels.size() / rowLength < static_cast<std::size_t>(image.height))
        return false;
    for (std::int32_t y = 0; y < image.height; ++y) {
        const auto row =
            image.pixels.begin() + static_cast<std::ptrdiff_t>(rowLength * static_cast<std::size_t>(y));
        // Only the first `width` pixels of a row count; padding up to the stride is ignored.
        if (std::any_of(row, row + image.width, [](std::uint32_t pixel) { return pixel != 0; }))
            return true;
    }
    return false;
}

Task<std::optional<WindowImage>> capture(WindowCapture& platform, std::uint32_t windowID, double maxWidth) {
    OneShot<std::optional<std::vector<ShareableWindow>>> listed;
    platform.shareableWindows(listed.resolver());
    const auto windows = co_await listed.wait();
    // The outer optional comes from wait() and the inner one from the platform, so both are
    // checked before the list is read.
    if (!windows || !*windows)
        co_return std::nullopt;
    const auto window =
        std::find_if((*windows)->begin(), (*windows)->end(),
                     [&](const ShareableWindow& shareable) { return shareable.number == windowID; });
    if (window == (*windows)->end())
        co_return std::nullopt;

    const PixelSize size = captureSize(window->frame, maxWidth, captureScale(platform.mainScreen()));
    if (size.width <= 0 || size.height <= 0)
        co_return std::nullopt;
    OneShot<std::optional<WindowImage>> captured;
    platform.capture(windowID, size, captured.resolver());
    auto image = co_await captured.wait();
    if (!image || !*image || !hasContents(**image))
        co_return std::nullopt;
    co_return std::move(**image);
}

} // namespace quillmar::StackPreview
