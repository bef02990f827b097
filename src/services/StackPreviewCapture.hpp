#pragma once

// Window images for the hover previews and the switcher's thumbnails: which window the platform is
// asked for, at what pixel size, and what counts as no image.

#include "models/Rect.hpp"
#include "platform/WindowCapture.hpp"
#include "runtime/Task.hpp"

#include <cstdint>
#include <optional>

namespace quillmar::StackPreview {

// The width in points that previews and thumbnails ask for at most.
inline constexpr double captureWidth = 720;

// Device pixels per point for captures: the main screen's scale, at least 1; 2 without a main screen.
double captureScale(const std::optional<CaptureScreen>& mainScreen);

// The pixel size of an image of a window with that frame: at most `maxWidth` points wide, the height
// scaled alike, both times `scale` and truncated. A side that is not a positive finite number is 0.
PixelSize captureSize(Rect frame, double maxWidth, double scale);

// Whether an image the platform answered shows anything: it has an area, its rows fit its pixels, and
// not every pixel is fully transparent black (what a window with no contents gives).
bool hasContents(const WindowImage& image);

// An image of the window with that window number, at most `maxWidth` points wide; none when the
// window cannot be listed or captured, or the image is empty. Cancellation ends it with none.
Task<std::optional<WindowImage>> capture(WindowCapture& platform, std::uint32_t windowID, double maxWidth);

} // namespace quillmar::StackPreview
