/*
 * Brings the focused window forward within its stack by laying the stack out again with that
 * window last. Triggers pass through schedulePromotion, which waits a short delay before asking
 * accessibility for the focused window of the frontmost application. The window's group is then
 * sorted by position, the window is moved to the end, and the whole stack goes to the coordinator
 * as one placement batch. Nothing is placed when the window is in no group or is already last.
 */
#include "runtime/Sleep.hpp"
#include "services/AccessibilityService.hpp"
#include "services/StackHover.hpp"
#include "services/StackHoverPort.hpp"

#include <algorithm>
#include <chrono>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace quillmar {

namespace {

// Triggers closer together than this give one promotion.
constexpr Duration promotionDelay = std::chrono::milliseconds(160);

// Matches the frontmost process identifier against the running applications; without a match there
// is no promotion.
std::optional<RunningApp> frontmostApplication(SystemWorkspace& workspace,
                                               const StackHoverPort& coordinator) {
    const auto pid = workspace.frontmostApplication();
    if (!pid)
        return std::nullopt;
    for (const RunningApplication& application : workspace.runningApplications())
        if (application.pid == *pid)
            return coordinator.identify(application);
    return std::nullopt;
}

// The members in their positional order: along x for a stack that steps sideways, else along y. Members
// on the same spot keep a fixed order between them.
std::vector<std::pair<WindowID, Rect>> positionalOrder(const StackHoverTarget::Members& frames, bool byX) {
    std::vector<std::pair<WindowID, Rect>> order(frames.begin(), frames.end());
    // For a sideways stack, members at x 40, 0 and 20 sort as 0, 20, 40. Process identifier and
    // token come last in the key and settle equal positions.
    const auto key = [byX](const std::pair<WindowID, Rect>& member) {
        const Rect& frame = member.second;
        return byX ? std::tuple(frame.minX(), frame.minY(), member.first.pid, member.first.token)
                   : std::tuple(frame.minY(), frame.minX(), member.first.pid, member.first.token);
    };
    std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return order;
}

} // namespace

void StackHover::schedulePromotion() {
    if (groups_.empty())
        return;
    // Assigning to the one scoped task replaces the promotion still waiting, so the delay counts
    // from the latest trigger.
    promotion_ = spawn(platform_.loop, promoteAfterDelay(guard_.weak(), this));
}

Task<void> StackHover::promoteAfterDelay(WeakGuard alive, StackHover* self) {
    co_await sleep(promotionDelay);
    if (isCancelled() || !alive)
        co_return;
    co_await promoteFocusedWindow(alive, self);
}

Task<void> StackHover::promoteFocusedWindow(WeakGuard alive, StackHover* self) {
    StackHoverPort& coordinator = self->coordinator_;
    // A pressed button may mean a drag is under way, so nothing is promoted then.
    if (!coordinator.isTrusted() || coordinator.isBusy() || self->buttonsPressed())
        co_return;
    const auto application = frontmostApplication(self->platform_.workspace, coordinator);
    if (!application)
        co_return;
    const auto focused = co_await coordinator.ax().focused(*application, coordinator.currentDisplays());
    if (!alive || !focused)
        co_return;
    if (isCancelled() || coordinator.isBusy())
        co_return;

    // Searched only after the last suspension, so groups_ cannot change under the iterator while
    // it is in use.
    const auto group = std::find_if(self->groups_.begin(), self->groups_.end(),
                                    [&](const Stack& stack) { return stack.frames.contains(focused->id); });
    if (group == self->groups_.end())
        co_return;

    // The stored frames, brought up to date from the published list where it has the window.
    std::unordered_map<WindowID, Rect> listed;
    for (const ManagedWindow& window : coordinator.currentWindows())
        listed[window.id] = window.frame;
    // A copy: the stored group keeps its frames until the coordinator reports new ones.
    StackHoverTarget::Members frames = group->frames;
    for (auto& [id, frame] : frames)
        if (const auto found = listed.find(id); found != listed.end())
            frame = found->second;

    auto order = positionalOrder(frames, group->reveal() == TilingEngine::StackReveal::left);
    // The last position is the front of the stack, so there is nothing to do. The order is never
    // empty here, as the group holds the focused window.
    if (order.back().first == focused->id)
        co_return;
    const auto focusedMember = std::find_if(order.begin(), order.end(),
                                            [&](const auto& member) { return member.first == focused->id; });
    // Moves the focused member to the end and keeps the others in order: A, B, C, D with B focused
    // becomes A, C, D, B.
    std::rotate(focusedMember, focusedMember + 1, order.end());

    // Every member is asked to stay where it is; the batch lays the stack out again in this order.
    std::vector<FrameRequest> requests;
    StackPlacement stack{{}, group->area, group->style, group->mode, group->cascade};
    for (const auto& [id, frame] : order) {
        requests.push_back(FrameRequest{id, frame, std::nullopt, false});
        stack.windows.push_back(id);
    }
    if (!coordinator.isTrusted() || coordinator.isBusy() || requests.empty())
        co_return;
    // Ends a pending hover or visible preview first, since the placement is about to change the
    // strips they rest on.
    self->dismiss();
    coordinator.place(PlacementBatch{.requests = std::move(requests), .stacks = {std::move(stack)}});
}

} // namespace quillmar
