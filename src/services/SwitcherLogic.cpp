#include "services/SwitcherLogic.hpp"

#include "services/WindowServer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace quillmar::SwitcherLogic {
namespace {

using WindowServer::VisibleWindow;

// Smaller entries are tool strips, badges and the like, not windows a user switches to.
bool largeEnough(const Rect& frame) {
    return frame.width() >= 120 && frame.height() >= 80;
}

// A whole number of points as text, truncated towards zero. Formatted from the double itself so that
// no value, however large or infinite, goes through an integer conversion.
std::string wholePoints(double value) {
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::trunc(value), std::chars_format::fixed, 0);
    if (result.ec != std::errc())
        return "?";
    std::string text(buffer, result.ptr);
    return text == "-0" ? "0" : text;
}

std::string duplicateKey(const VisibleWindow& entry) {
    return minimizedKey(entry.pid, entry.title) + "|" + wholePoints(entry.frame.width()) + "x" +
           wholePoints(entry.frame.height());
}

} // namespace

int move(int index, Direction direction, int count, int columns) {
    if (count <= 0)
        return 0;
    // 64-bit arithmetic so that sums of an index and a count cannot overflow.
    const std::int64_t n = count;
    const std::int64_t cols = columns <= 0 ? 1 : std::min<std::int64_t>(columns, n);
    const std::int64_t i = std::clamp<std::int64_t>(index, 0, n - 1);
    std::int64_t result = i;
    switch (direction) {
    case Direction::right:
    case Direction::next:
        result = (i + 1) % n;
        break;
    case Direction::left:
    case Direction::previous:
        result = (i + n - 1) % n;
        break;
    case Direction::up:
        if (i - cols >= 0) {
            result = i - cols;
        } else {
            // The same column of the last row, or of the row above it when the last row is too short.
            const std::int64_t r = cols * ((n - 1) / cols) + i % cols;
            result = r < n ? r : r - cols;
        }
        break;
    case Direction::down:
        result = i + cols < n ? i + cols : i % cols;
        break;
    }
    return static_cast<int>(result);
}

std::vector<ManagedWindow> order(const std::vector<ManagedWindow>& windows,
                                 const std::vector<VisibleWindow>& visible,
                                 const std::optional<WindowID>& focused) {
    std::vector<ManagedWindow> shown;
    std::vector<ManagedWindow> minimized;
    shown.reserve(windows.size());
    for (const ManagedWindow& window : windows)
        (window.minimized ? minimized : shown).push_back(window);
    // Reversing the stable back-to-front order (not sorting front to back) decides how windows of equal
    // depth line up: unmatched windows end last, in reverse input order.
    std::vector<ManagedWindow> ordered = WindowServer::backToFront(shown, visible, focused);
    std::reverse(ordered.begin(), ordered.end());
    ordered.reserve(windows.size());
    std::move(minimized.begin(), minimized.end(), std::back_inserter(ordered));
    return ordered;
}

std::string minimizedKey(std::int32_t pid, const std::string& title) {
    return std::to_string(pid) + "|" + title;
}

std::vector<VisibleWindow> otherSpaceWindows(const std::vector<VisibleWindow>& all,
                                             const std::set<std::uint32_t>& known,
                                             const std::set<std::int32_t>& regularPIDs,
                                             const std::set<std::string>& minimizedTitles) {
    std::vector<VisibleWindow> listed;
    std::set<std::string> seen;
    for (const VisibleWindow& entry : all) {
        if (entry.layer != 0 || entry.onScreen)
            continue;
        if (!regularPIDs.contains(entry.pid) || known.contains(entry.id))
            continue;
        // Titles of other applications' windows come only with the screen-recording permission.
        if (entry.title.empty() || !largeEnough(entry.frame))
            continue;
        if (minimizedTitles.contains(minimizedKey(entry.pid, entry.title)))
            continue;
        if (!seen.insert(duplicateKey(entry)).second)
            continue;
        listed.push_back(entry);
    }
    return listed;
}

std::set<std::int32_t> pidsWithWindows(const std::vector<VisibleWindow>& list) {
    std::set<std::int32_t> pids;
    for (const VisibleWindow& entry : list) {
        if (entry.layer != 0 || !largeEnough(entry.frame))
            continue;
        // An untitled entry of exactly 500 × 500 points does not stand for a real window.
        if (entry.title.empty() && entry.frame.width() == 500 && entry.frame.height() == 500)
            continue;
        pids.insert(entry.pid);
    }
    return pids;
}

} // namespace quillmar::SwitcherLogic
