#pragma once

// Simulated window capture over the simulated desktop: every open window is shareable under the number
// the simulated window list gives it; a capture answers a test image of that window at the size asked
// for, on a later turn of the loop (after `latency`), or none for a window that is closed, minimized,
// hidden with its application or on another workspace, the way an X server has no pixels for an
// unmapped window. Tests set each window's colour or a whole image, can make listing or capturing fail,
// and read the captures asked for and the windows watched.

#include "platform/WindowCapture.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "runtime/Loop.hpp"

#include <cstddef>
#include <map>
#include <memory>
#include <set>

namespace quillmar {

class SimWindowCapture final : public WindowCapture {
public:
    SimWindowCapture(Loop& loop, SimDesktop& desktop) : loop_(loop), desktop_(desktop) {}
    SimWindowCapture(const SimWindowCapture&) = delete;
    SimWindowCapture& operator=(const SimWindowCapture&) = delete;

    bool captureGranted() override { return granted; }
    std::optional<CaptureScreen> mainScreen() override { return main; }
    void
    shareableWindows(std::function<void(std::optional<std::vector<ShareableWindow>>)> completion) override;
    void capture(std::uint32_t number, PixelSize size,
                 std::function<void(std::optional<WindowImage>)> completion) override;
    CaptureWatchToken watch(const std::vector<std::uint32_t>& numbers) override;
    void unwatch(CaptureWatchToken token) override;

    // A window's captures are this colour (opaque grey until set).
    void setColour(std::uint32_t number, std::uint32_t argb) { colours_[number] = argb; }
    // A window's captures are this image whatever size is asked for, e.g. an empty one.
    void setImage(std::uint32_t number, WindowImage image) { images_[number] = std::move(image); }

    // The windows some token keeps redirected now.
    std::set<std::uint32_t> watched() const;
    std::size_t watchTokens() const { return watches_.size(); }

    struct Request {
        std::uint32_t number = 0;
        PixelSize size{};
        friend bool operator==(const Request&, const Request&) = default;
    };
    const std::vector<Request>& captures() const { return captures_; }
    std::size_t listings() const { return listings_; }

    bool granted = true;
    std::optional<CaptureScreen> main{};
    // While set, listing or capturing answers none.
    bool listFails = false;
    bool captureFails = false;
    // How long after the call a completion runs.
    Duration latency{};

private:
    std::optional<WindowImage> image(std::uint32_t number, PixelSize size);
    void later(std::function<void()> fn);

    Loop& loop_;
    SimDesktop& desktop_;
    // Lets completions still queued notice that the capture is gone; they then never run.
    std::shared_ptr<SimWindowCapture*> self_ = std::make_shared<SimWindowCapture*>(this);
    std::map<std::uint32_t, std::uint32_t> colours_;
    std::map<std::uint32_t, WindowImage> images_;
    std::map<CaptureWatchToken, std::vector<std::uint32_t>> watches_;
    CaptureWatchToken nextToken_ = 1;
    std::vector<Request> captures_;
    std::size_t listings_ = 0;
};

} // namespace quillmar
