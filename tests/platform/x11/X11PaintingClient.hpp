#pragma once

// A client that draws its window itself, as toolkits do: unless asked for one, its window has no
// background for the server to paint, so what it shows after an exposure is whatever was there until the
// client fills it again.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace quillmar::x11test {

struct PaintingOptions {
    std::string title;
    int x = 100, y = 100, width = 400, height = 300;
    // 0xRRGGBB, the whole window filled with it.
    std::uint32_t colour = 0x00C000;
    // How long it takes to answer an exposure.
    std::chrono::milliseconds delay{0};
    // False: it fills the window when it first shows and never again.
    bool repaints = true;
    // Shaped as an L: the lower right quarter is not part of the window.
    bool shaped = false;
    // Its window's background is the colour, painted by the server wherever it is exposed.
    bool background = false;
    // The share of its width it fills, from the left; the rest it never draws.
    double fills = 1;
    // It draws in a window of its own that fills the one the manager frames, as Xt's widgets do.
    bool inChild = false;
};

// In a process of its own (a fork of this one), until the object goes.
class PaintingClient {
public:
    explicit PaintingClient(const PaintingOptions& options);
    ~PaintingClient();
    PaintingClient(const PaintingClient&) = delete;
    PaintingClient& operator=(const PaintingClient&) = delete;

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

} // namespace quillmar::x11test
