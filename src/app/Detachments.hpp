#pragma once

// The windows whose display went away, each with the way back to its place there. A display change
// records them; the automatic pass puts them back when their display returns, or moves each once onto
// a connected display while it stays away; a placement by the user ends the wait. While other displays
// show the gone one's place, its windows only keep the way back and are otherwise like any other.
// Values only: the callers hand in the windows and displays they see.

#include "models/Detachment.hpp"
#include "models/DisplayInfo.hpp"
#include "models/FrameResult.hpp"
#include "models/ManagedWindow.hpp"
#include "models/Rect.hpp"
#include "models/WindowID.hpp"
#include "services/PlacementBatch.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillmar {

class Detachments {
public:
    // The displays changed from `old` to `fresh`: each listed window on a display that went away waits
    // for it, and windows wait no longer, yet keep their way back, for a display whose place the fresh
    // displays show again.
    void displaysChanged(const std::vector<ManagedWindow>& windows, const std::vector<DisplayInfo>& old,
                         const std::vector<DisplayInfo>& fresh);

    // The display-recovery batch over `windows` on `displays`. The detachments of the windows it puts
    // back travel with it; none of its windows is moved by recovery again until the displays change.
    PlacementBatch recovery(const std::vector<ManagedWindow>& windows,
                            const std::vector<DisplayInfo>& displays);

    // After a batch that saw the displays change from `snapshot` to `now`: the windows it left on a
    // display that went away, and those it did not bring home, keep a way back.
    void keepWayBack(const PlacementBatch& batch, const std::vector<FrameResult>& results,
                     const std::vector<DisplayInfo>& snapshot, const std::vector<DisplayInfo>& now);

    // The user put the window where it is: it no longer goes back to a display that returns.
    void adopt(const WindowID& id) { detached_.erase(id); }

    // Forgets the windows that are gone, except those of hidden applications, which still wait.
    void retain(const std::unordered_set<WindowID>& retained,
                const std::unordered_set<std::int32_t>& hiddenPids);

    // The window goes back should its display return.
    bool contains(const WindowID& id) const { return detached_.contains(id); }
    // It waits for its display meanwhile: left out of tiling and rules.
    bool waiting(const WindowID& id) const {
        const auto entry = detached_.find(id);
        return entry != detached_.end() && entry->second.waiting();
    }
    const std::unordered_map<WindowID, Detachment>& entries() const { return detached_; }

private:
    // The window is on `gone`, a display that went away: it waits for its own display.
    void strand(const WindowID& id, Rect frame, const DisplayInfo& gone);
    // Remembers where the displays of `old` that `fresh` lacks were; the windows of a gone display
    // whose place `fresh` shows again wait for it no longer.
    void coverGone(const std::vector<DisplayInfo>& old, const std::vector<DisplayInfo>& fresh);

    std::unordered_map<WindowID, Detachment> detached_;
    // Where the displays that went away were, while they stay away.
    std::unordered_map<std::string, Rect> goneDisplayBounds_;
    std::unordered_set<WindowID> relocationAttempted_;
};

} // namespace quillmar
