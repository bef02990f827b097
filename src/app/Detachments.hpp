#pragma once

// The windows whose display went away, each with the way back to its place there. A display change
// records them; the automatic pass puts them back when their display returns, or moves each once onto
// a connected display while it stays away; a placement by the user ends the wait. Values only: the
// callers hand in the windows and displays they see.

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
    // for it, and windows wait no longer for a display whose place the fresh displays show again.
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

    bool contains(const WindowID& id) const { return detached_.contains(id); }
    const std::unordered_map<WindowID, Detachment>& entries() const { return detached_; }

private:
    // Ends the detachments from displays whose place the fresh displays show again.
    void forgetCovered(const std::vector<DisplayInfo>& old, const std::vector<DisplayInfo>& fresh);

    std::unordered_map<WindowID, Detachment> detached_;
    // Where the displays that detached windows wait for were.
    std::unordered_map<std::string, Rect> goneDisplayBounds_;
    std::unordered_set<WindowID> relocationAttempted_;
};

} // namespace quillmar
