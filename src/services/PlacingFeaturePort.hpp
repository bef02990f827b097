#pragma once

// What drag-to-snap and stack hovering both read and call of the coordinator: the preferences, the
// published windows and displays, whether a placement runs, the accessibility service, and the one
// placement batch. Main loop only; the coordinator outlives every feature holding it.

#include "models/DisplayInfo.hpp"
#include "models/ManagedWindow.hpp"
#include "models/Preferences.hpp"
#include "services/PlacementBatch.hpp"

#include <vector>

namespace quillmar {

class AccessibilityService;

class PlacingFeaturePort {
public:
    virtual const Preferences& preferences() const = 0;
    // The published window list, in the stable order.
    virtual const std::vector<ManagedWindow>& currentWindows() const = 0;
    // The published displays, ordered by left edge, then top edge.
    virtual const std::vector<DisplayInfo>& currentDisplays() const = 0;
    // A placement batch or a workspace restore runs.
    virtual bool isBusy() const = 0;
    virtual AccessibilityService& ax() = 0;
    // Starts the one placement batch; refused silently without trust, while busy, or when empty.
    virtual void place(PlacementBatch batch) = 0;

protected:
    ~PlacingFeaturePort() = default;
};

} // namespace quillmar
