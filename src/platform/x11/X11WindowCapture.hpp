#pragma once

// Images of single windows with Composite and Render. A window manager's frame (decorations and
// client) is redirected off screen, so that its pixmap holds all of it even where other windows cover
// it; the pixmap is scaled down by the server with a picture transform into a pixmap of the size asked
// for, read with one GetImage, and everything made for it is freed. Under a compositing manager every
// window is redirected already, and nothing is redirected here.
//
// A frame redirected just now holds what covered it until it has drawn those parts again
// (X11Redirection): a capture of it waits for that, a bounded time. What the window leaves undrawn once it
// has drawn the rest comes out transparent, and a window that draws none of it gives no image. So does
// a shaped frame's outside.
//
// Nothing waits inside a call: captures and watches asked for during one loop turn are sent together
// on the next one (one batch of reads finds their frames), and the images are collected on the loop
// as their replies arrive. The request connection carries it all, in order, so a redirection taken for
// a watch or for one capture is in place before the capture's requests and dropped only after them.

#include "platform/Screens.hpp"
#include "platform/WindowCapture.hpp"
#include "platform/x11/X11Desktop.hpp"
#include "platform/x11/X11FrameWindows.hpp"
#include "platform/x11/X11Redirection.hpp"
#include "runtime/WeakGuard.hpp"

#include <xcb/render.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quillmar {

class X11WindowCapture final : public WindowCapture {
public:
    X11WindowCapture(X11Desktop& desktop, Screens& screens);
    ~X11WindowCapture() override;

    X11WindowCapture(const X11WindowCapture&) = delete;
    X11WindowCapture& operator=(const X11WindowCapture&) = delete;

    bool captureGranted() override;
    std::optional<CaptureScreen> mainScreen() override;
    void
    shareableWindows(std::function<void(std::optional<std::vector<ShareableWindow>>)> completion) override;
    void capture(std::uint32_t number, PixelSize size,
                 std::function<void(std::optional<WindowImage>)> completion) override;
    CaptureWatchToken watch(const std::vector<std::uint32_t>& numbers) override;
    void unwatch(CaptureWatchToken token) override;

    // The frames redirected now, for watches or for captures waiting on them, by client window.
    const std::map<std::uint32_t, X11Redirection>& redirected() const { return redirected_; }

private:
    // What the server offers, asked once.
    struct Extensions {
        bool usable = false;
        xcb_render_pictformat_t argb32 = 0;
        // For the masks of shaped windows.
        xcb_render_pictformat_t a8 = 0;
        std::unordered_map<xcb_visualid_t, xcb_render_pictformat_t> formats;
        // The selection a compositing manager owns on this screen.
        xcb_atom_t compositingManager = XCB_NONE;
    };
    struct Asked {
        std::uint32_t number = 0;
        PixelSize size{};
        std::function<void(std::optional<WindowImage>)> completion;
    };
    // A capture whose frame is known, sent once what the frame shows is all its own.
    struct Waiting {
        std::uint32_t number = 0;
        PixelSize size{};
        std::function<void(std::optional<WindowImage>)> completion;
        X11FrameWindow frame{};
        bool shaped = false;
        // Past this, the window never drew what was hidden: no image.
        std::chrono::steady_clock::time_point until{};
    };
    struct InFlight {
        PixelSize size{};
        std::function<void(std::optional<WindowImage>)> completion;
        xcb_get_image_cookie_t image{};
        // Requests whose failure means the image shows nothing of the window.
        std::vector<unsigned int> checked;
    };

    const Extensions& extensions();
    void sendSoon();
    void send();
    // Redirects these frames now; `numbers` their clients.
    void redirect(const std::vector<std::uint32_t>& numbers, const std::vector<X11FrameWindow>& frames);
    // Sends the captures whose frames show only their own contents now, gives up on those that waited
    // too long, and drops the redirections nothing needs any more.
    void proceed();
    void proceedSoon();
    // Runs `step` after `delay` unless `timer` already stands for a run; `timer` is cleared as it runs.
    void runOnce(TimerId& timer, Duration delay, void (X11WindowCapture::*step)());
    // The requests of one capture, leaving out what the frame has not drawn (none: nothing); none when it
    // cannot be asked for.
    std::optional<InFlight> sendCapture(Waiting& waiting, xcb_xfixes_region_t undrawn);
    // A picture opaque where the frame shows its own contents and transparent elsewhere (outside its shape,
    // where it has not drawn), transformed as its contents.
    xcb_render_picture_t sendMask(const X11FrameWindow& frame, xcb_xfixes_region_t undrawn,
                                  const xcb_render_transform_t& transform);
    void collectSoon();
    void collect();
    void later(std::function<void()> fn);

    X11Desktop& desktop_;
    Screens& screens_;
    std::optional<Extensions> extensions_;
    std::vector<Asked> asked_;
    std::vector<Waiting> waiting_;
    std::vector<InFlight> inFlight_;
    bool sendPosted_ = false;
    TimerId collectTimer_ = 0;
    TimerId proceedTimer_ = 0;
    // Watch tokens and, per client window, how many of them name it.
    std::map<CaptureWatchToken, std::vector<std::uint32_t>> tokens_;
    std::map<std::uint32_t, int> watchCounts_;
    CaptureWatchToken nextToken_ = 1;
    // Client window to the frame redirected for it.
    std::map<std::uint32_t, X11Redirection> redirected_;
    std::uint64_t destroyListener_ = 0;
    // Expires with the capture, for the calls it posts on the loop.
    LifetimeGuard alive_;
};

} // namespace quillmar
