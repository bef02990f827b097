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
        if (!window.display)
            continue;
        const auto gone = std::find_if(old.begin(), old.end(), [&](const DisplayInfo& display) {
            return display.id == *window.display;
        });
        if (gone != old.end() && !freshIDs.contains(gone->id))
            strand(window.id, window.frame, *gone);
    }
    coverGone(old, fresh);
}

void Detachments::strand(const WindowID& id, Rect frame, const DisplayInfo& gone) {
    if (const auto entry = detached_.find(id); entry != detached_.end()) {
        // It lived on displays standing in for its own, and they went too: it waits for its own again.
        entry->second.covered = false;
        return;
    }
    // Fractions of an area without extent would bring the window back as a 0 × 0 frame.
    if (gone.usable.width() <= 0 || gone.usable.height() <= 0)
        return;
    detached_.emplace(id, Detachment{gone.id, CoordinateConverter::normalize(frame, gone.usable)});
}

void Detachments::coverGone(const std::vector<DisplayInfo>& old, const std::vector<DisplayInfo>& fresh) {
    const auto connected = [&](const std::string& id) {
        return std::any_of(fresh.begin(), fresh.end(),
                           [&](const DisplayInfo& display) { return display.id == id; });
    };
    for (const DisplayInfo& display : old)
        if (!connected(display.id))
            goneDisplayBounds_.insert_or_assign(display.id, display.bounds);
    std::erase_if(goneDisplayBounds_, [&](const auto& gone) { return connected(gone.first); });
    // A display whose whole place the displays show again was replaced, split, joined or renamed
    // (perhaps in steps, one monitor at a time): its windows are shown and tile where they are, yet go
    // back should it return.
    for (auto& [id, entry] : detached_) {
        if (!entry.waiting())
            continue;
        const auto gone = goneDisplayBounds_.find(entry.display);
        if (gone != goneDisplayBounds_.end() && DisplayRecovery::covered(gone->second, fresh))
            entry.covered = true;
    }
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
        // As the display change would have recorded it, had the window been there already: recovery
        // brings it onto a connected display meanwhile, and back when its display returns.
        if (const auto gone = goneDisplay(result.after, snapshot, now))
            strand(result.id, result.after, *gone);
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
    coverGone(snapshot, now);
}

void Detachments::retain(const std::unordered_set<WindowID>& retained,
                         const std::unordered_set<std::int32_t>& hiddenPids) {
    std::erase_if(relocationAttempted_, [&](const WindowID& id) { return !retained.contains(id); });
    std::erase_if(detached_, [&](const auto& entry) {
        return !retained.contains(entry.first) && !hiddenPids.contains(entry.first.pid);
    });
}

} // namespace quillmar
