/*
 * Keeps the list of known stacks and runs the pointer monitoring that depends on it. Placement
 * results add and shrink groups, and reconcile refreshes their frames from the published windows;
 * a group survives only with at least two overlapping members. Both end in updateMonitoring, which
 * installs the event monitor and the timer while there are groups and removes them otherwise.
 * Monitored events pass through track, which recognises clicks for promotion, and then through
 * handle for the preview.
 */
#include "services/StackHover.hpp"

#include "services/ScreenSpace.hpp"
#include "services/StackHoverPort.hpp"
#include "services/WindowServer.hpp"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <utility>

namespace quillmar {

namespace {

// Button presses, moves, drags and scrolls; right and other button releases are not needed.
constexpr EventMask hoverEvents = eventMask(EventType::leftMouseDown) | eventMask(EventType::leftMouseUp) |
                                  eventMask(EventType::rightMouseDown) | eventMask(EventType::mouseMoved) |
                                  eventMask(EventType::leftMouseDragged) |
                                  eventMask(EventType::rightMouseDragged) |
                                  eventMask(EventType::scrollWheel) | eventMask(EventType::otherMouseDown) |
                                  eventMask(EventType::otherMouseDragged);
// Pins the mask to nine event bits: 1, 2, 3, 5, 6, 7, 22, 25 and 27. Changing the list above stops
// the build until this value is changed with it.
static_assert(hoverEvents == 0xA4000EE);

// How often the pointer is looked at when no event arrives.
constexpr Duration pointerInterval = std::chrono::milliseconds(250);

} // namespace

StackHover::StackHover(StackHoverPort& coordinator, StackHoverPlatform platform, StackPreviewPort& panel)
    : coordinator_(coordinator), platform_(platform), panel_(panel) {}

// The monitor's callback and the capture watch are registered outside this object, so both are
// given back here.
StackHover::~StackHover() {
    if (monitor_)
        platform_.events.removeMonitor(*monitor_);
    if (watch_)
        platform_.capture.unwatch(*watch_);
    if (preview_)
        panel_.hide();
}

// The groups must be cleared first, because updateMonitoring stops watching only when there are
// none.
void StackHover::reset() {
    groups_.clear();
    dismiss();
    updateMonitoring();
}

void StackHover::placed(const std::vector<FrameResult>& results, const std::vector<StackPlacement>& stacks) {
    // Without results no frame is known, so the groups stay as they are, even if stacks were
    // passed.
    if (results.empty())
        return;
    std::unordered_map<WindowID, Rect> after;
    for (const FrameResult& result : results)
        after[result.id] = result.after;

    // Placed windows leave the groups they were in; the rest must still overlap one another.
    std::vector<Stack> kept;
    for (Stack& group : groups_) {
        // If A, B and C form a group and C is placed elsewhere, A and B remain a group only if
        // they still overlap.
        std::erase_if(group.frames, [&](const auto& member) { return after.contains(member.first); });
        group.frames = StackHoverTarget::overlappingMembers(group.frames);
        if (group.frames.size() >= 2)
            kept.push_back(std::move(group));
    }
    for (const StackPlacement& stack : stacks) {
        StackHoverTarget::Members members;
        // A window of the stack without a result has no known frame and is left out.
        for (const WindowID& id : stack.windows)
            if (const auto found = after.find(id); found != after.end())
                members.emplace(id, found->second);
        members = StackHoverTarget::overlappingMembers(members);
        if (members.size() >= 2)
            kept.push_back(Stack{std::move(members), stack.area, stack.style, stack.mode, stack.cascade});
    }
    groups_ = std::move(kept);
    // The hover state is evaluated again at the next tick, even if the pointer rests.
    lastPointer_.reset();
    updateMonitoring();
}

void StackHover::reconcile(const std::vector<ManagedWindow>& windows) {
    if (groups_.empty())
        return;
    // Only eligible windows are entered, so members that vanished or became ineligible drop out of
    // their groups below.
    std::unordered_map<WindowID, Rect> live;
    for (const ManagedWindow& window : windows)
        if (window.isEligible())
            live[window.id] = window.frame;

    std::vector<Stack> kept;
    std::unordered_set<WindowID> members;
    for (Stack& group : groups_) {
        StackHoverTarget::Members current;
        for (const auto& [id, frame] : group.frames)
            if (const auto found = live.find(id); found != live.end())
                current.emplace(id, found->second);
        group.frames = StackHoverTarget::overlappingMembers(current);
        if (group.frames.size() < 2)
            continue;
        // Gathers the members of the surviving groups, against which the hover state is checked
        // below.
        for (const auto& member : group.frames)
            members.insert(member.first);
        kept.push_back(std::move(group));
    }
    groups_ = std::move(kept);

    const bool hoveredLeft = std::any_of(hoveredIDs_.begin(), hoveredIDs_.end(),
                                         [&](const WindowID& id) { return !members.contains(id); });
    // A hover or preview ends only when its window is no longer in any group; a changed frame
    // alone does not end it.
    if (hoveredLeft || (preview_ && !members.contains(preview_->window.id)))
        dismiss();
    updateMonitoring();
}

void StackHover::updateMonitoring() {
    // Runs in both cases: with no groups left the member set is empty, and the old capture watch
    // is released.
    updateWatch();
    if (!groups_.empty()) {
        // A valid timer stands for the monitor as well, so neither is installed twice.
        if (pointerTimer_.isValid())
            return;
        const WeakGuard alive = guard_.weak();
        monitor_ = platform_.events.addMonitor(hoverEvents, [alive, this](const MonitoredEvent& event) {
            if (!alive)
                return;
            // A click is recorded before handle runs, which then ends any hover because the event
            // is not a move.
            track(event.type);
            handle(event.type == EventType::mouseMoved);
        });
        // Catches changes that come without a move event, such as the reset of lastPointer_ in
        // placed.
        pointerTimer_ = RepeatingTimer(platform_.loop, pointerInterval, [alive, this] {
            if (alive)
                handle(true);
        });
        return;
    }
    // With no groups, monitor, timer and hover all end; repeating this is harmless, as each step
    // copes with having nothing to stop.
    if (monitor_)
        platform_.events.removeMonitor(*monitor_);
    monitor_.reset();
    pointerTimer_.invalidate();
    lastPointer_.reset();
    dismiss();
}

// Tells a click from a drag: a press clears the flag, a drag sets it, and a release with the flag
// still clear counts as a click.
void StackHover::track(EventType type) {
    switch (type) {
    case EventType::leftMouseDown:
        pointerDragged_ = false;
        break;
    case EventType::leftMouseDragged:
        pointerDragged_ = true;
        break;
    case EventType::leftMouseUp: {
        if (pointerDragged_)
            break;
        const Point point = pointer();
        // Tests the members' whole stored frames, not just their strips, since a click anywhere in
        // a stacked window may focus it.
        const bool inside = std::any_of(groups_.begin(), groups_.end(), [&](const Stack& group) {
            return std::any_of(group.frames.begin(), group.frames.end(),
                               [&](const auto& member) { return member.second.contains(point); });
        });
        if (inside)
            schedulePromotion();
        break;
    }
    default:
        break;
    }
}

// Stored frames are in the global space while the platform reports its own screen space, so the
// location is mirrored before any comparison.
Point StackHover::pointer() {
    return ScreenSpace::mirrored(platform_.pointer.location(),
                                 ScreenSpace::firstScreenTop(platform_.screens));
}

bool StackHover::buttonsPressed() {
    return platform_.pointer.pressedButtons() != 0;
}

TilingEngine::StackReveal StackHover::reveal(const WindowID& id) const {
    for (const Stack& group : groups_)
        if (group.frames.contains(id))
            return group.reveal();
    return TilingEngine::StackReveal::top;
}

// Works by membership: frames that move within the same set of members leave the watch untouched.
void StackHover::updateWatch() {
    std::unordered_set<WindowID> members;
    for (const Stack& group : groups_)
        for (const auto& member : group.frames)
            members.insert(member.first);
    if (members == watchedIDs_)
        return;

    std::vector<std::uint32_t> numbers;
    if (!members.empty()) {
        const auto list = WindowServer::visibleWindows(platform_.windowList);
        // Taken by value, because its frame is replaced below before it is matched against the
        // list.
        for (ManagedWindow window : coordinator_.currentWindows()) {
            if (!members.contains(window.id))
                continue;
            // The frame it was last seen with as a member, which the list reflects.
            for (const Stack& group : groups_)
                if (const auto found = group.frames.find(window.id); found != group.frames.end())
                    window.frame = found->second;
            if (const auto entry = WindowServer::matchingWindow(window, list))
                numbers.push_back(entry->id);
        }
    }
    // The new windows are watched before the old token goes, so those in both stay redirected.
    std::optional<CaptureWatchToken> token;
    if (!numbers.empty())
        token = platform_.capture.watch(numbers);
    // When no member has an entry in the list, token is empty and the old watch still ends here.
    if (watch_)
        platform_.capture.unwatch(*watch_);
    watch_ = token;
    // Records all members, including those without a list entry, so the next lookup happens when
    // the membership changes.
    watchedIDs_ = std::move(members);
}

} // namespace quillmar
