/*
 * Relates managed windows to window-server entries by process and frame, since a managed window is
 * compared here without a window number. backToFront() uses a unique match to find a window's
 * depth and sorts by it; matchingWindow() returns the matching entry itself. Both allow small
 * differences between the frames and treat an ambiguous match as none.
 */
#include "services/WindowServer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quillmar::WindowServer {
namespace {

// The tolerance is inclusive: with 3, edges at 100 and 103 still match.
bool within(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

} // namespace

std::vector<ManagedWindow> backToFront(const std::vector<ManagedWindow>& windows,
                                       const std::vector<VisibleWindow>& visible,
                                       const std::optional<WindowID>& focused) {
    // Sorting these small pairs avoids moving whole windows about; position leads back to the
    // input window.
    struct Ranked {
        std::int64_t depth;
        std::size_t position;
    };
    // The entries' process and standardized frame, packed so that the window-by-entry scan stays cheap.
    struct Entry {
        std::int32_t pid;
        Rect frame;
    };
    std::vector<Entry> entries;
    entries.reserve(visible.size());
    for (const VisibleWindow& entry : visible)
        entries.push_back({entry.pid, entry.frame.standardized()});

    std::vector<Ranked> ranked;
    ranked.reserve(windows.size());
    for (std::size_t position = 0; position < windows.size(); ++position) {
        const ManagedWindow& window = windows[position];
        const Rect frame = window.frame.standardized();
        std::size_t matches = 0;
        std::size_t index = 0;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const Entry& entry = entries[k];
            if (entry.pid == window.id.pid && within(entry.frame.origin.x, frame.origin.x, 3) &&
                within(entry.frame.origin.y, frame.origin.y, 3) &&
                within(entry.frame.size.width, frame.size.width, 3) &&
                within(entry.frame.size.height, frame.size.height, 3)) {
                ++matches;
                // Later matches overwrite the index, which does no harm because it is read only
                // when there was exactly one match.
                index = k;
            }
        }
        // Depths sort in descending order, so the largest value puts an unmatched window at the
        // very back. The focused window gets -1 only when its match failed, which places it in
        // front even of the entry at index 0. For example, depths 0, 2, unmatched and -1 come out
        // as unmatched, 2, 0, -1.
        std::int64_t depth = std::numeric_limits<std::int64_t>::max();
        if (matches == 1)
            depth = static_cast<std::int64_t>(index);
        else if (focused && *focused == window.id)
            depth = -1;
        ranked.push_back({depth, position});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.depth > b.depth; });

    std::vector<ManagedWindow> ordered;
    ordered.reserve(windows.size());
    for (const Ranked& r : ranked)
        ordered.push_back(windows[r.position]);
    return ordered;
}

std::optional<VisibleWindow> matchingWindow(const ManagedWindow& window,
                                            const std::vector<VisibleWindow>& list) {
    const Rect& frame = window.frame;
    // Both pointers refer into the caller's list; the chosen entry is copied on return.
    const VisibleWindow* candidate = nullptr;
    const VisibleWindow* exact = nullptr;
    std::size_t candidates = 0;
    std::size_t exacts = 0;
    for (const VisibleWindow& entry : list) {
        if (entry.layer != 0 || entry.pid != window.id.pid || !within(entry.frame.minX(), frame.minX(), 6) ||
            !within(entry.frame.minY(), frame.minY(), 6))
            continue;
        ++candidates;
        candidate = &entry;
        if (within(entry.frame.width(), frame.width(), 6) &&
            within(entry.frame.height(), frame.height(), 6)) {
            ++exacts;
            exact = &entry;
        }
    }
    // A single full match wins even among several entries at the same origin. For a window of 800
    // × 600, entries of 803 × 600 and 400 × 300 at its origin give two candidates but one exact
    // match, so the first is returned.
    if (exacts == 1)
        return *exact;
    // One entry at the right origin is accepted whatever its size. Two exact matches also count as
    // two candidates, so they fail here and give no result.
    if (candidates == 1)
        return *candidate;
    return std::nullopt;
}

} // namespace quillmar::WindowServer
