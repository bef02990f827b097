#pragma once

// The drag-to-snap monitor as the coordinator drives it. The monitor holds the coordinator weakly,
// starts watching the mouse only when asked, reports a held left button through `pressed`, requests a
// refresh after every left mouse-up and places a dropped window through the coordinator's `place`.
//
// The records of one press live here too, so that the pure helpers (DragCandidates, DragTargets) and
// the monitor (DragToSnap) speak of the same values.

#include "models/ManagedWindow.hpp"
#include "models/Rect.hpp"
#include "models/VisibleWindow.hpp"
#include "runtime/Loop.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillmar {

class DragMonitor {
public:
    // A window that may be the one being dragged, as it stood at mouse-down.
    struct Candidate {
        // The coordinator's snapshot; its frame is where the window stood before the drag.
        ManagedWindow window{};
        // The one window-server entry that matched the window at mouse-down; none when none or several did.
        std::optional<WindowServer::VisibleWindow> visible{};
    };

    // Where the dragged window would go if the button came up now.
    struct Target {
        Rect frame{};
        // The display's usable rectangle: where a window that refuses the size is anchored.
        Rect usable{};

        // Exact, no tolerance: a target is "the same" only when nothing about it moved.
        friend bool operator==(const Target&, const Target&) = default;
    };

    // One press of the left button.
    struct Gesture {
        Point start{};
        // In priority order; never empty.
        std::vector<Candidate> candidates{};
        // The latest dragged event's location and modifier flags.
        Point pointer{};
        std::uint64_t modifiers = 0;
        // The identified window: its candidate's snapshot from mouse-down.
        std::optional<ManagedWindow> window{};
        // The target being held for the activation delay, and when it last changed.
        std::optional<Target> waiting{};
        TimePoint entered{};
        // The target the overlay shows.
        std::optional<Target> preview{};
    };

    virtual ~DragMonitor() = default;

    // Starts watching left mouse down, dragged and up; harmless when already watching.
    virtual void start() = 0;
    // Stops watching, clears `pressed`, then cancels the preview; harmless when not started.
    virtual void stop() = 0;
    // Ends the current gesture and its window sampling and hides the overlay; harmless at any time.
    virtual void cancelPreview() = 0;
    // Set at every observed left mouse-down, cleared at the next left mouse-up and when stopped.
    virtual bool pressed() const = 0;
};

} // namespace quillmar
