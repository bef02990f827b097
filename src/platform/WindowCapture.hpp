#pragma once

// Images of single windows of other applications, for the stack hover previews and the switcher's
// thumbnails. The sizing, the choice of window and what counts as no image are decided above this
// layer (services/StackPreviewCapture.hpp); a backend only lists, captures and keeps windows redirected.
//
// What an implementation must do:
// - captureGranted: whether window images may be taken now, asked without prompting the user (X11:
//   true when the Composite (0.2 or later) and Render extensions are present; there is no permission);
// - mainScreen: the screen the platform calls main, in the platform's screen space of Screens.hpp
//   (origin at the bottom-left corner of the first screen, y up), with its visible frame and the
//   backing scale (device pixels per point); none when there is no screen (X11: the RandR primary
//   monitor, else the first one; scale 1; the visible frame from `_NET_WORKAREA` clipped to it);
// - shareableWindows: every window that could be captured, on every desktop, on screen or not, desktop
//   elements included, with the window number that WindowList gives it and its frame in the global
//   top-left space (as WindowList's bounds); the completion gets none when the list cannot be read;
// - capture: one image of that window alone, without its shadow or the cursor, exactly `size` pixels,
//   ARGB32. X11: the window's frame (the WM frame holding the client) redirected with
//   CompositeRedirectWindow unless a compositing manager runs (`_NET_WM_CM_S<screen>` has an owner), its
//   contents named with CompositeNameWindowPixmap, scaled down with an XRender picture transform (a
//   good filter) into a 32-bit pixmap of `size`, read with one GetImage (ZPixmap), then every pixmap and
//   picture freed, and a redirection taken just for this capture dropped again unless the window is
//   watched. A window redirected just now is captured once it has drawn again what others hid of it
//   then (a bounded wait): what it leaves undrawn comes out transparent, as a shaped window's outside
//   does, and one that draws none of it gives none. A window that is unmapped (minimized, on another
//   desktop), unknown or gone, and any X error, give none. An image that comes back empty is handed up
//   as it is; the caller drops it;
// - watch: keep these windows redirected until the token is unwatched, so that windows covered by
//   others keep their contents for capture (X11 without a compositing manager: CompositeRedirectWindow
//   per window, counted per window across tokens; dropped again when the last token naming it goes or
//   the window is destroyed); unwatch is harmless for a token already unwatched;
// - completions run on the main loop, never inline inside the call, each exactly once, in any order
//   across calls; several captures may be in flight at once. No call blocks on another client.

#include "models/Rect.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quillmar {

// Whole device pixels.
struct PixelSize {
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// An image in memory: `height` rows of `stride` bytes, each pixel one 32-bit 0xAARRGGBB value in the
// machine's byte order with premultiplied alpha (Qt's ARGB32_Premultiplied, X's 32-bit ZPixmap).
struct WindowImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Bytes per row: at least width × 4, a multiple of 4.
    std::int32_t stride = 0;
    // stride ÷ 4 × height values; the values past `width` in a row are padding.
    std::vector<std::uint32_t> pixels{};

    // An image of one colour.
    static WindowImage filled(PixelSize size, std::uint32_t argb) {
        WindowImage image{size.width, size.height, size.width * 4, {}};
        image.pixels.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height),
                            argb);
        return image;
    }

    std::uint32_t pixel(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride / 4) +
                      static_cast<std::size_t>(x)];
    }
    PixelSize size() const { return {width, height}; }

    friend bool operator==(const WindowImage&, const WindowImage&) = default;
};

struct CaptureScreen {
    Rect frame{};
    Rect visibleFrame{};
    double backingScale = 1;

    friend bool operator==(const CaptureScreen&, const CaptureScreen&) = default;
};

struct ShareableWindow {
    std::uint32_t number = 0;
    Rect frame{};

    friend bool operator==(const ShareableWindow&, const ShareableWindow&) = default;
};

using CaptureWatchToken = std::uint64_t;

class WindowCapture {
public:
    virtual ~WindowCapture() = default;

    virtual bool captureGranted() = 0;
    virtual std::optional<CaptureScreen> mainScreen() = 0;

    virtual void
    shareableWindows(std::function<void(std::optional<std::vector<ShareableWindow>>)> completion) = 0;
    virtual void capture(std::uint32_t number, PixelSize size,
                         std::function<void(std::optional<WindowImage>)> completion) = 0;

    // Tokens are never 0 and never reused.
    virtual CaptureWatchToken watch(const std::vector<std::uint32_t>& numbers) = 0;
    virtual void unwatch(CaptureWatchToken token) = 0;
};

} // namespace quillmar
