#include "app/Detachments.hpp"

#include "layouts/CoordinateConverter.hpp"
#include "layouts/DisplayRecovery.hpp"

#include <algorithm>

namespace quillmar {

void Detachments::displaysChanged(const std::vector<ManagedWindow>& windows,
                                  const std::vector<DisplayInfo>& old,
                                  const std::vector<DisplayInfo>& fresh) {
    std::unordered_set<std::string> freshIDs;
    for (const DisplayInfo& display : fresh)
        freshIDs.insert(display.id);
    relocationAttempted_.clear();
    for (const ManagedWindow& window : windows) {
        if (detached_.contains(window.id) || !window.display)
            continue;
        const auto gone = std::find_if(old.begin(), old.end(), [&](const DisplayInfo& display) {
            return display.id == *window.display;
        });
        if (gone == old.end() || freshIDs.contains(gone->id))
            continue;
        // Fractions of an area without extent would bring the window back as a 0 × 0 frame.
        if (gone->usable.width() <= 0 || gone->usable.height() <= 0)
            continue;
        detached_[window.id] =
            Detachment{gone->id, CoordinateConverter::normalize(window.frame, gone->usable)};
    }
    forgetCovered(old, fresh);
}

void Detachments::forgetCovered(const std::vector<DisplayInfo>& old, const std::vector<DisplayInfo>& fresh) {
    const auto connected = [&](const std::string& id) {
        return std::any_of(fresh.begin(), fresh.end(),
                           [&](const DisplayInfo& display) { return display.id == id; });
    };
    for (const DisplayInfo& display : old)
        if (!connected(display.id))
            goneDisplayBounds_.insert_or_assign(display.id, display.bounds);
    // A display whose whole place the displays show again was split, joined or renamed (perhaps in
    // steps, one monitor at a time): its windows are shown and tile where they are, not wait for it.
    std::erase_if(detached_, [&](const auto& entry) {
        const auto gone = goneDisplayBounds_.find(entry.second.display);
        return gone != goneDisplayBounds_.end() && !connected(gone->first) &&
               DisplayRecovery::covered(gone->second, fresh);
    });
    std::erase_if(goneDisplayBounds_, [&](const auto& gone) {
        return connected(gone.first) ||
               std::none_of(detached_.begin(), detached_.end(),
                            [&](const auto& entry) { return entry.second.display == gone.first; });
    });
}

PlacementBatch Detachments::recovery(const std::vector<ManagedWindow>& windows,
                                     const std::vector<DisplayInfo>& displays) {
    DisplayRecovery::Plan plan = DisplayRecovery::plan(windows, detached_, relocationAttempted_, displays);
    PlacementBatch batch{.requests = std::move(plan.requests), .recordHistory = true};
    // The batch keeps what it ends, to hand it back should the display go again before the window lands.
    for (const WindowID& id : plan.returned)
        if (const auto entry = detached_.extract(id))
            batch.returning.emplace(id, std::move(entry.mapped()));
    for (const FrameRequest& request : batch.requests)
        relocationAttempted_.insert(request.id);
    return batch;
}

void Detachments::keepWayBack(const PlacementBatch& batch, const std::vector<FrameResult>& results,
                              const std::vector<DisplayInfo>& snapshot, const std::vector<DisplayInfo>& now) {
    using DisplayRecovery::goneDisplay;
    std::unordered_map<WindowID, Rect> finalFrames;
    for (const FrameResult& result : results) {
        finalFrames.insert_or_assign(result.id, result.after);
        const auto gone = goneDisplay(result.after, snapshot, now);
        // As the display change would have recorded it, had the window been there already: recovery
        // brings it onto a connected display meanwhile, and back when its display returns.
        if (gone && gone->usable.width() > 0 && gone->usable.height() > 0)
            detached_.try_emplace(
                result.id, Detachment{gone->id, CoordinateConverter::normalize(result.after, gone->usable)});
    }
    for (const auto& [id, detachment] : batch.returning) {
        const auto placed = finalFrames.find(id);
        if (placed == finalFrames.end()) {
            detached_.insert_or_assign(id, detachment);
            continue;
        }
        const auto display = CoordinateConverter::display(placed->second, snapshot);
        const bool home =
            display && display->id == detachment.display && !goneDisplay(placed->second, snapshot, now);
        if (!home)
            detached_.insert_or_assign(id, detachment);
    }
}

void Detachments::retain(const std::unordered_set<WindowID>& retained,
                         const std::unordered_set<std::int32_t>& hiddenPids) {
    std::erase_if(relocationAttempted_, [&](const WindowID& id) { return !retained.contains(id); });
    std::erase_if(detached_, [&](const auto& entry) {
        return !retained.contains(entry.first) && !hiddenPids.contains(entry.first.pid);
    });
}

} // namespace quillmar
