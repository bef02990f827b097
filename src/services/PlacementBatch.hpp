#pragma once

// The arguments of one placement batch, named, with the defaults of a plain batch: place these
// requests, report nothing, write no history.
//
//     coordinator.place(PlacementBatch{.requests = {request}, .report = true, .recordHistory = true});

#include "models/Detachment.hpp"
#include "models/FrameRequest.hpp"
#include "models/FrameResult.hpp"
#include "models/PlacementRule.hpp"
#include "models/Rect.hpp"
#include "models/WindowID.hpp"
#include "services/StackPlacement.hpp"

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quillmar {

struct PlacementBatch {
    // Placed one after another, in this order.
    std::vector<FrameRequest> requests{};
    // Write the outcome into `message`.
    bool report = false;
    // From the automatic pass: stops when the displays change or a drag holds the button, and drops
    // requests no rule directs once automatic tiling is off.
    bool automaticBatch = false;
    // The rule that directs each rule-placed request.
    std::unordered_map<WindowID, PlacementRule> ruleApplications{};
    // The window's frame before the user began to move it; becomes its original history entry.
    std::optional<Rect> original{};
    // The result is the user's own arrangement: no return to a display that comes back, and its
    // display change is not an arrangement change for the next automatic pass.
    bool adoptAsManual = false;
    bool recordHistory = false;
    std::vector<StackPlacement> stacks{};
    // Called once per placed window, at the end of the batch.
    std::function<void(const FrameResult&)> onResult{};
    // Called once when the batch has finished, however it ended.
    std::function<void()> completion{};
    // The detachments this batch ends by putting windows back on their own display. Should the
    // displays change while it runs, each is kept again unless its window lands on that display.
    std::unordered_map<WindowID, Detachment> returning{};
};

} // namespace quillmar
