#pragma once

// How a simulated window looks and how it behaves when written to. Tests describe a window with
// one of these when they open it, and may change it afterwards through SimDesktop::window().

#include "models/Rect.hpp"
#include "runtime/Loop.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace quillmar {

struct SimWindow {
    // What the window reports; an absent value reads as no value.
    std::optional<std::string> role = "AXWindow";
    std::optional<std::string> subrole = "AXStandardWindow";
    std::optional<std::string> title = std::string();
    std::optional<std::string> identifier{};
    Rect frame{0, 0, 800, 600};
    bool minimized = false;
    bool fullScreen = false;

    // Which attributes may be written; a window that is not resizable is so in every state.
    bool movable = true;
    bool resizable = true;
    bool mainSettable = true;

    // Maximized or tiled by the window manager. A position or size write releases it, as the backend
    // releases it before it places a window.
    bool maximized = false;
    // The manager withdraws resizing while it holds the window maximized (MATE's does).
    bool resizeWithdrawnWhileMaximized = false;

    // How the application constrains a size it is given: clamped to the minimum and maximum, then
    // rounded down to whole steps above the minimum (or above 0).
    std::optional<Size> minimumSize{};
    std::optional<Size> maximumSize{};
    Size sizeStep{};
    // Whether the window tells its minimum, maximum and steps when asked; most platforms' windows
    // keep them to themselves.
    bool reportsSizeConstraints = false;
    // A size the application ignores outright.
    std::optional<Size> refusedSize{};

    // Writes take effect this long after they were made.
    Duration applyDelay{};
    // The window returns to its former position this long after a position write took effect.
    std::optional<Duration> snapBack{};
    // The next this many reads of the size answer 0 × 0.
    int zeroSizeReads = 0;
    // The next this many reads of the position fail, as if the application were busy.
    int failingPositionReads = 0;

    bool refusesRaise = false;

    // What only the window server's list tells: the layer (0 for ordinary windows, higher in front),
    // the alpha (0 for a fully transparent window) and the workspace the window lies on.
    std::int64_t layer = 0;
    double alpha = 1;
    int space = 1;

    friend bool operator==(const SimWindow&, const SimWindow&) = default;
};

// A control, group or sheet inside a window, for the element under the pointer.
struct SimChild {
    std::optional<std::string> role = "AXButton";
    Rect frame{};
    // Whether the element names its window directly ("AXWindow"); without it, only its parent leads up.
    bool linksWindow = true;
};

} // namespace quillmar
