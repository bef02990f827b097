#pragma once

// One stack or cascade that a placement batch builds: realigned from the sizes its windows really
// took once they are placed, then handed to the stack hover monitor.

#include "layouts/TilingEngine.hpp"
#include "models/Rect.hpp"
#include "models/StackRevealMode.hpp"
#include "models/WindowID.hpp"

#include <vector>

namespace quillmar {

struct StackPlacement {
    // Back to front: the first gets the stack's first (backmost) frame. Each window at most once.
    std::vector<WindowID> windows{};
    // A display's tiling area or a zone's frame.
    Rect area{};
    TilingEngine::StackStyle style = TilingEngine::StackStyle::desktop;
    StackRevealMode mode = StackRevealMode::automatic;
    bool cascade = false;

    friend bool operator==(const StackPlacement&, const StackPlacement&) = default;
};

} // namespace quillmar
