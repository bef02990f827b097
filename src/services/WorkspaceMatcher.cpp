/*
 * Pairs saved assignments with live windows in three passes, from the surest key to the weakest,
 * and turns the pairs into frame requests. The placement step filters the windows first, hands
 * them to the matching step and reads its answer by index, so that answer must stay aligned with
 * the workspace's assignments. Each pass works on what the earlier ones left: assignments without
 * a result and windows still in the pool. Nothing is kept between calls.
 */
#include "services/WorkspaceMatcher.hpp"

#include "layouts/CoordinateConverter.hpp"
#include "layouts/Geometry.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

namespace quillmar::WorkspaceMatcher {
namespace {

enum class Pass { identifier, title, untitled };

// An absent identifier equals nothing, not even another absent one.
bool sameIdentifier(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a && b && *a == *b;
}

// Whether `peer` shares the key that `assignment` is matched by in this pass.
bool samePeerKey(Pass pass, const WindowAssignment& assignment, const WindowAssignment& peer) {
    switch (pass) {
    case Pass::identifier:
        return sameIdentifier(assignment.identifier, peer.identifier);
    case Pass::title:
        // An assignment without a title does not even count itself here, so its count stays 0 and
        // the title pass skips it.
        return !assignment.title.empty() && peer.title == assignment.title;
    case Pass::untitled:
        // The peer's own title is ignored: for an untitled assignment every saved window of the
        // bundle counts, titled or not.
        return assignment.title.empty();
    }
    return false;
}

bool isCandidate(Pass pass, const WindowAssignment& assignment, const ManagedWindow& window) {
    if (window.bundle != assignment.bundle)
        return false;
    switch (pass) {
    case Pass::identifier:
        return sameIdentifier(assignment.identifier, window.identifier);
    case Pass::title:
        // Two empty titles would compare equal, but the peer count has already turned away an
        // assignment without one.
        return window.title == assignment.title;
    case Pass::untitled:
        return window.title.empty();
    }
    return false;
}

// Keyed by id, so two setups compare equal in whatever order their displays are listed. Only ids
// and usable rectangles take part, not which display is primary.
std::map<std::string, Rect> usableByID(const std::vector<DisplayInfo>& displays) {
    std::map<std::string, Rect> usable;
    for (const DisplayInfo& display : displays)
        usable.emplace(display.id, display.usable); // the first display with an id counts
    return usable;
}

// The pointer leads into `displays` and lives no longer than that vector; null when no display has
// the id.
const DisplayInfo* displayWithID(const std::vector<DisplayInfo>& displays, const std::string& id) {
    const auto it =
        std::find_if(displays.begin(), displays.end(), [&](const DisplayInfo& d) { return d.id == id; });
    return it == displays.end() ? nullptr : &*it;
}

} // namespace

std::vector<std::optional<WindowID>> matches(const std::vector<WindowAssignment>& assignments,
                                             const std::vector<ManagedWindow>& windows) {
    std::vector<std::optional<WindowID>> result(assignments.size());
    std::vector<const ManagedWindow*> pool;
    pool.reserve(windows.size());
    for (const ManagedWindow& window : windows)
        pool.push_back(&window);

    // The order matters. Say two saved windows are titled "Notes" and only the first has an
    // identifier: the first pass pairs that one and takes its window from the pool, which leaves
    // the second as the only "Notes" for the title pass.
    for (const Pass pass : {Pass::identifier, Pass::title, Pass::untitled}) {
        // Taken once per pass, so an assignment paired during the pass still counts as a peer of
        // those after it.
        std::vector<std::size_t> unmatched;
        for (std::size_t i = 0; i < assignments.size(); ++i)
            if (!result[i])
                unmatched.push_back(i);

        for (const std::size_t a : unmatched) {
            const WindowAssignment& assignment = assignments[a];

            // Two saved windows of one application that share the key block each other.
            std::size_t peers = 0;
            const auto countPeer = [&](const WindowAssignment& peer) {
                if (peer.bundle == assignment.bundle && samePeerKey(pass, assignment, peer))
                    ++peers;
            };
            // Already paired assignments count here too: an application saved with one titled and
            // one untitled window gives 2 peers, and the untitled one stays unmatched.
            if (pass == Pass::untitled) {
                for (const WindowAssignment& peer : assignments)
                    countPeer(peer);
            } else {
                for (const std::size_t p : unmatched)
                    countPeer(assignments[p]);
            }
            // An assignment that has a key counts itself, so 0 means it has none for this pass and
            // 2 or more means the key is ambiguous.
            if (peers != 1)
                continue;

            const ManagedWindow* candidate = nullptr;
            std::size_t candidates = 0;
            for (const ManagedWindow* window : pool) {
                if (isCandidate(pass, assignment, *window)) {
                    ++candidates;
                    candidate = window;
                }
            }
            // Not final: an assignment whose identifier two live windows share can still be paired
            // by title in the next pass.
            if (candidates != 1)
                continue;

            // An untitled window is only recognisable as its application's one and only window.
            if (pass == Pass::untitled &&
                std::count_if(windows.begin(), windows.end(),
                              [&](const ManagedWindow& w) { return w.bundle == assignment.bundle; }) != 1)
                continue;

            const WindowID id = candidate->id;
            result[a] = id;
            // Removal goes by id, so a second entry for the same window leaves the pool as well.
            std::erase_if(pool, [&](const ManagedWindow* window) { return window->id == id; });
        }
    }
    return result;
}

std::vector<FrameRequest> placements(const Workspace& workspace, const std::vector<ManagedWindow>& windows,
                                     const std::vector<DisplayInfo>& displays) {
    const auto primary =
        std::find_if(displays.begin(), displays.end(), [](const DisplayInfo& d) { return d.isPrimary; });
    // Stands in for a saved display that is gone: the primary one, else the first listed. It is
    // null only without any display, and then no request is made.
    const DisplayInfo* fallback =
        primary != displays.end() ? &*primary : (displays.empty() ? nullptr : &displays.front());
    const bool sameSetup = usableByID(displays) == usableByID(workspace.displays);

    // Filtered before matching, so an ineligible window is neither paired nor makes another one
    // ambiguous.
    std::vector<ManagedWindow> eligible;
    std::copy_if(windows.begin(), windows.end(), std::back_inserter(eligible),
                 [](const ManagedWindow& w) { return w.isEligible(); });
    const std::vector<std::optional<WindowID>> pairings = matches(workspace.assignments, eligible);

    std::vector<FrameRequest> requests;
    for (std::size_t i = 0; i < workspace.assignments.size(); ++i) {
        if (!pairings[i])
            continue;
        const WindowAssignment& assignment = workspace.assignments[i];
        const DisplayInfo* own = displayWithID(displays, assignment.display);
        const DisplayInfo* target = own != nullptr ? own : fallback;
        if (target == nullptr)
            continue;
        const Rect& usable = target->usable;
        const Rect rect = CoordinateConverter::denormalize(assignment.frame, usable);
        // `own` is tested as well because equal setups do not prove that the assignment names one
        // of their displays.
        if (sameSetup && own != nullptr)
            requests.push_back(FrameRequest{*pairings[i], rect, std::nullopt, true});
        else
            requests.push_back(FrameRequest{*pairings[i], Geometry::fit(rect, usable), usable, true});
    }
    return requests;
}

} // namespace quillmar::WorkspaceMatcher
