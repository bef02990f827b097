#include "services/WindowServer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quillmar::WindowServer {
namespace {

bool within(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

} // namespace

std::vector<ManagedWindow> backToFront(const std::vector<ManagedWindow>& windows,
                                       const std::vector<VisibleWindow>& visible,
                                       const std::optional<WindowID>& focused) {
    struct Ranked {
        std::int64_t depth;
        std::size_t position;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(windows.size());
    for (std::size_t position = 0; position < windows.size(); ++position) {
        const ManagedWindow& window = windows[position];
        const Rect& frame = window.frame;
        std::size_t matches = 0;
        std::size_t index = 0;
        for (std::size_t k = 0; k < visible.size(); ++k) {
            const VisibleWindow& entry = visible[k];
            if (entry.pid == window.id.pid && within(entry.frame.minX(), frame.minX(), 3) &&
                within(entry.frame.minY(), frame.minY(), 3) &&
                within(entry.frame.width(), frame.width(), 3) &&
                within(entry.frame.height(), frame.height(), 3)) {
                ++matches;
                index = k;
            }
        }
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
    if (exacts == 1)
        return *exact;
    if (candidates == 1)
        return *candidate;
    return std::nullopt;
}

} // namespace quillmar::WindowServer
