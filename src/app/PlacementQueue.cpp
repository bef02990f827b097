/*
 * Places windows through the accessibility service, one coroutine at a time. place() copies the
 * display list and spawns batchTask(), which works through the requests in order, moves stacked
 * windows into their slots, then records and reports the results and clears `busy`. The copied
 * display list is compared with the published one before each placement, so that a change of
 * displays stops the batch or leaves out the windows it affects. The queue may be destroyed while
 * a placement is awaited, so the weak guard is tested after each await before a member is used.
 */
#include "app/PlacementQueue.hpp"

#include "app/Detachments.hpp"
#include "layouts/CoordinateConverter.hpp"
#include "layouts/DisplayRecovery.hpp"
#include "layouts/Geometry.hpp"
#include "layouts/StackAlignment.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace quillmar {

namespace {

// More than this in any edge and the window counts as moved.
constexpr double changeTolerance = 2.0;

using DisplayRecovery::goneDisplay;

} // namespace

PlacementQueue::PlacementQueue(Loop& loop, AccessibilityService& ax, Detachments& detachments,
                               const Localizer& localizer, PlacementQueueView view)
    : loop_(loop), ax_(ax), detachments_(detachments), localizer_(localizer), view_(std::move(view)) {}

PlacementQueue::~PlacementQueue() {
    // The task holds only a weak guard; cancelling wakes it so it ends on its next turn.
    task_.cancel();
}

void PlacementQueue::stop() {
    // Nothing sets this back: place(), hold() and runDeferred() do nothing from here on.
    stopped_ = true;
    task_.cancel();
}

void PlacementQueue::place(PlacementBatch batch) {
    if (stopped_ || !view_.trusted.get() || view_.busy.get() || batch.requests.empty())
        return;
    view_.starting();
    view_.busy = true;
    automaticRunning_ = batch.automaticBatch;
    // A copy, because the published list may change while the batch is suspended.
    std::vector<DisplayInfo> snapshot = view_.displays.get();
    // Replaced, not cancelled: a workspace restore hands over to its own batch from inside its task.
    task_ =
        spawn(loop_, batchTask(guard_.weak(), this, std::move(batch), std::move(snapshot), displayChanges_));
}

void PlacementQueue::hold(Task<void> task) {
    if (stopped_)
        return;
    // Unlike place(), this tests neither trust nor `busy`; a task already running loses its handle
    // to the new one.
    view_.busy = true;
    task_ = spawn(loop_, std::move(task));
}

// Compares contents only: a display that left and came back the same reads as unchanged, which is
// why batchTask() also compares the change count.
bool PlacementQueue::displaysUnchanged(const std::vector<DisplayInfo>& snapshot) const {
    return view_.displays.get() == snapshot;
}

bool PlacementQueue::stops(const PlacementBatch& batch, const std::vector<DisplayInfo>& snapshot) {
    const bool unchanged = displaysUnchanged(snapshot);
    // A batch built for the old displays, or racing the user's drag, would fight them.
    if (batch.automaticBatch)
        return !unchanged || view_.dragHeld();
    // A stack's area was worked out for the old displays, so a batch with stacks ends. One without
    // stacks goes on, and batchTask() drops just the requests whose display is gone.
    return !unchanged && !batch.stacks.empty();
}

bool PlacementQueue::ruleStillHolds(const PlacementBatch& batch, const FrameRequest& request) {
    const auto directed = batch.ruleApplications.find(request.id);
    // A request that no rule directed has nothing to verify.
    if (directed == batch.ruleApplications.end())
        return true;
    const auto& rules = view_.preferences().rules;
    // Looked up by value in the current preferences, so a rule edited or deleted while the batch
    // was running no longer moves its window.
    if (std::find(rules.begin(), rules.end(), directed->second) == rules.end())
        return false;
    // Reported before the window is placed, so it is told even if the placement then gives no
    // result.
    view_.ruleApplied(request.id, directed->second);
    return true;
}

Task<void> PlacementQueue::batchTask(WeakGuard alive, PlacementQueue* self, PlacementBatch batch,
                                     std::vector<DisplayInfo> snapshot, std::uint64_t displayChanges) {
    if (!alive)
        co_return;
    PlacementQueueView& view = self->view_;
    std::vector<FrameResult> results;
    for (const FrameRequest& request : batch.requests) {
        if (isCancelled())
            break;
        if (self->stops(batch, snapshot)) {
            // Asks for a new arrangement in place of the one given up. Windows placed so far still
            // go through recording and reporting below.
            if (view.automatic.get())
                view.requestRefresh(true);
            break;
        }
        // A window put onto a display that went away meanwhile would be on no display at all.
        if (goneDisplay(request.target, snapshot, view.displays.get()))
            continue;
        // Automatic placement was switched off during the batch: the remaining windows stay where
        // they are, except those a rule directs.
        if (batch.automaticBatch && !view.automatic.get() && !batch.ruleApplications.contains(request.id))
            continue;
        // Last of the tests, because it reports the rule as applied; a request skipped above must
        // not be reported.
        if (!self->ruleStillHolds(batch, request))
            continue;
        std::optional<FrameResult> result = co_await self->ax_.place(request);
        if (!alive)
            co_return;
        // A placement without a result is not recorded, yet report() still counts its request as
        // not reached.
        if (result)
            results.push_back(*result);
    }

    if (!batch.stacks.empty() && !isCancelled() && self->displaysUnchanged(snapshot)) {
        // The batch goes by pointer: it lives in this coroutine's frame, which stays until the
        // awaited one has finished.
        results = co_await alignStacks(alive, self, std::move(results), &batch, snapshot);
        if (!alive)
            co_return;
    }

    int changed = 0;
    for (FrameResult& result : results) {
        // With a tolerance of 2, a window whose x goes from 100 to 101.5 has not moved; one that
        // goes to 103 has.
        const bool moved = !Geometry::approximatelyEqual(result.before, result.after, changeTolerance);
        if (moved)
            ++changed;
        // Placed before its display went away: not where it was asked to be, nor on any display.
        const bool landed = !goneDisplay(result.after, snapshot, view.displays.get());
        if (!landed)
            result.reachedTarget = false;
        self->record(batch, result, moved, landed);
    }
    // The count catches what the lists miss: started at 4 and now at 6 with equal lists, a display
    // may have gone and returned, and windows may have been pushed elsewhere meanwhile.
    if (self->displayChanges_ != displayChanges || !self->displaysUnchanged(snapshot))
        self->detachments_.keepWayBack(batch, results, snapshot, view.displays.get());
    if (batch.report)
        self->report(batch, results, changed);

    // A cancelled batch has its results recorded and reported above, but is not handed on as a
    // finished arrangement.
    if (view.trusted.get() && !isCancelled() && self->displaysUnchanged(snapshot))
        view.placed(results, batch.stacks);
    // Cleared before the completion runs, so that a place() called from it is not refused as busy.
    view.busy = false;
    self->automaticRunning_ = false;
    if (batch.completion)
        batch.completion();
    // The completion is foreign code and may have destroyed the queue.
    if (!alive)
        co_return;
    // Before the refresh, which may start the next automatic batch.
    if (batch.automaticBatch)
        self->runDeferred();
    view.requestRefresh(false);
}

Task<std::vector<FrameResult>> PlacementQueue::alignStacks(WeakGuard alive, PlacementQueue* self,
                                                           std::vector<FrameResult> results,
                                                           const PlacementBatch* batch,
                                                           std::vector<DisplayInfo> snapshot) {
    // A later result of a window replaces an earlier one.
    std::unordered_map<WindowID, FrameResult> byWindow;
    // Holds the latest outcome of each window, so a window in two stacks enters the second with
    // the frame the first gave it.
    for (const FrameResult& result : results)
        byWindow.insert_or_assign(result.id, result);
    for (const StackPlacement& stack : batch->stacks) {
        if (isCancelled() || !self->displaysUnchanged(snapshot))
            break;
        std::vector<FrameResult> members;
        // Windows without a result are left out, so the slots are shared among those that were
        // really placed.
        for (const WindowID& id : stack.windows)
            if (const auto found = byWindow.find(id); found != byWindow.end())
                members.push_back(found->second);
        std::vector<FrameResult> aligned =
            co_await alignStack(alive, self, std::move(members), stack, snapshot);
        if (!alive)
            co_return results;
        for (FrameResult& result : aligned)
            byWindow.insert_or_assign(result.id, std::move(result));
    }
    // Keeps the order and number of the results and swaps in the latest outcome. at() always finds
    // its entry, since each id was inserted from this same list.
    for (FrameResult& result : results)
        result = byWindow.at(result.id);
    co_return results;
}

Task<std::vector<FrameResult>> PlacementQueue::alignStack(WeakGuard alive, PlacementQueue* self,
                                                          std::vector<FrameResult> results,
                                                          StackPlacement stack,
                                                          std::vector<DisplayInfo> displays) {
    // Slots are computed from the frames the windows took, not the ones requested, since an
    // application may settle on another size.
    std::vector<Rect> frames;
    frames.reserve(results.size());
    for (const FrameResult& result : results)
        frames.push_back(result.after);
    const std::vector<Rect> slots =
        StackAlignment::slots(frames, stack.area, stack.style, stack.mode, stack.cascade);
    for (std::size_t i = 0; i < slots.size() && i < results.size(); ++i) {
        if (isCancelled() || !self->displaysUnchanged(displays))
            break;
        FrameResult& result = results[i];
        // Already in its slot: counts as reached without a second move, even if the first
        // placement missed its target.
        if (StackAlignment::inSlot(result.after, slots[i])) {
            result.reachedTarget = true;
            continue;
        }
        // Only moved: the slot already has the size the window took.
        const std::optional<FrameResult> moved =
            co_await self->ax_.place(FrameRequest{result.id, slots[i], std::nullopt, false});
        if (!alive)
            co_return results;
        // Only `after` is replaced. A window that went from x 0 to 100 and is then aligned to 110
        // keeps 0 as its `before`, so the history and the moved test span both steps.
        if (moved)
            result.after = moved->after;
        result.reachedTarget = StackAlignment::reachedSlot(result.after, slots[i]);
    }
    co_return results;
}

void PlacementQueue::record(const PlacementBatch& batch, const FrameResult& result, bool changed,
                            bool landed) {
    const WindowID& id = result.id;
    if (batch.recordHistory && (changed || batch.original)) {
        // The first original stays while the previous frame is replaced each time: after moves
        // from A to B to C, the original is A and the previous frame is B. An original supplied by
        // the batch takes precedence over `before`, and is recorded even if the window did not
        // move.
        history_.original.try_emplace(id, batch.original.value_or(result.before));
        history_.previous.insert_or_assign(id, result.before);
        // The user put the window where it is: it no longer goes back to a display that returns.
        if (batch.adoptAsManual && landed)
            detachments_.adopt(id);
    }
    // Found from the frame read back, so a window that ended up on another display is listed
    // there; on none, the id is empty.
    const auto display = CoordinateConverter::display(result.after, view_.displays.get());
    const std::optional<std::string> displayID =
        display ? std::optional<std::string>(display->id) : std::nullopt;
    const auto& list = view_.windows.get();
    const auto entry =
        std::find_if(list.begin(), list.end(), [&](const ManagedWindow& window) { return window.id == id; });
    // The list may have been refreshed during the batch and no longer hold this window.
    if (entry != list.end()) {
        const auto index = static_cast<std::size_t>(entry - list.begin());
        view_.windows.mutate([&](std::vector<ManagedWindow>& all) {
            all[index].frame = result.after;
            all[index].display = displayID;
        });
    }
    // The focused window is published as a separate copy and would otherwise keep its old frame.
    if (view_.focused.get() && view_.focused.get()->id == id)
        view_.focused.mutate([&](std::optional<ManagedWindow>& window) {
            window->frame = result.after;
            window->display = displayID;
        });
    if (batch.adoptAsManual)
        view_.adopted(id);
    // Comes last, so the callback finds the history and the published frames up to date.
    if (batch.onResult)
        batch.onResult(result);
}

void PlacementQueue::report(const PlacementBatch& batch, const std::vector<FrameResult>& results,
                            int changed) {
    const auto reached = std::count_if(results.begin(), results.end(),
                                       [](const FrameResult& result) { return result.reachedTarget; });
    // Counts requests rather than results, so skipped windows show. With 3 requested, 1 skipped
    // and 2 moved to their targets, the message says 2 changed and 2 of 3 reached. It is at least
    // 1, as place() refuses an empty batch.
    const auto requested = static_cast<std::int64_t>(batch.requests.size());
    Published<std::string>& message = view_.message;
    // The stack wording is used only when a single stack has as many windows as the whole batch
    // has requests.
    if (reached == requested && batch.stacks.size() == 1 &&
        static_cast<std::int64_t>(batch.stacks.front().windows.size()) == requested)
        message = localizer_.counted("%lld windows aligned in the stack.", {requested});
    else if (reached == requested && requested == 1)
        message = text("Window placed.");
    else if (reached == requested)
        message = localizer_.counted("%lld windows placed.", {requested});
    else if (results.empty())
        message = text("The windows could not be moved.");
    else if (changed == 0)
        message = text(
            "The windows kept their current frames. The requested geometry was constrained or rejected.");
    else
        message = localizer_.counted("Changed %lld windows. %lld of %lld reached the requested frame.",
                                     {changed, reached, requested});
}

void PlacementQueue::runDeferred() {
    // Emptied before the call, so that a command deferred by this one is kept for the next
    // automatic batch instead of being wiped. After a stop, the command is dropped.
    std::function<void()> command = std::exchange(deferred_, nullptr);
    if (command && !stopped_)
        command();
}

} // namespace quillmar
