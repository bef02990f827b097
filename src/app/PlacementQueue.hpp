#pragma once

// The one placement that runs at a time: a batch of frame requests placed window after window, stacks
// aligned after it, each result recorded (the undo history, the published frames) and, when asked,
// reported. While it runs the coordinator is `busy`; a workspace restore holds the same place. A command
// that arrives while an automatic batch runs is kept and run when that batch ends.
//
// Main loop only. Its task holds it weakly and checks after every resumption; once stopped, nothing
// starts again.

#include "layouts/FrameHistory.hpp"
#include "models/DisplayInfo.hpp"
#include "models/FrameResult.hpp"
#include "models/Localizer.hpp"
#include "models/ManagedWindow.hpp"
#include "models/PlacementRule.hpp"
#include "models/Preferences.hpp"
#include "models/WindowID.hpp"
#include "runtime/Loop.hpp"
#include "runtime/Published.hpp"
#include "runtime/Task.hpp"
#include "runtime/WeakGuard.hpp"
#include "services/AccessibilityService.hpp"
#include "services/PlacementBatch.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace quillmar {

class Detachments;

// What the queue reads and keeps current of the coordinator, and what it tells it.
struct PlacementQueueView {
    Published<bool>& trusted;
    Published<bool>& automatic;
    Published<bool>& busy;
    Published<std::vector<DisplayInfo>>& displays;
    // Kept at the frames the results read back.
    Published<std::vector<ManagedWindow>>& windows;
    Published<std::optional<ManagedWindow>>& focused;
    Published<std::string>& message;
    std::function<const Preferences&()> preferences;
    // The user holds the button down on a window.
    std::function<bool()> dragHeld;
    std::function<void(bool reflow)> requestRefresh;
    // A batch starts; and what it placed, when the displays stayed as they were.
    std::function<void()> starting;
    std::function<void(const std::vector<FrameResult>&, const std::vector<StackPlacement>&)> placed;
    // A rule put the window where it is.
    std::function<void(const WindowID&, const PlacementRule&)> ruleApplied;
    // The user put the window where it is: its display change is no new arrangement.
    std::function<void(const WindowID&)> adopted;
};

class PlacementQueue {
public:
    PlacementQueue(Loop& loop, AccessibilityService& ax, Detachments& detachments, const Localizer& localizer,
                   PlacementQueueView view);
    ~PlacementQueue();

    // Starts the batch; refused silently once stopped, without trust, while busy, or when empty.
    void place(PlacementBatch batch);
    // Runs `task` in the batch's place: busy from now until it calls release(). A batch it starts
    // replaces it.
    void hold(Task<void> task);
    void release() { view_.busy = false; }
    // Ends the running batch or held task on its next turn.
    void cancel() { task_.cancel(); }
    void stop();

    // The displays changed: a running batch keeps the ways back of what it leaves astray.
    void displaysChanged() { ++displayChanges_; }
    // Runs `command` when the running automatic batch ends, in place of one kept before.
    void defer(std::function<void()> command) { deferred_ = std::move(command); }

    // The running batch comes from the automatic pass.
    bool automaticRunning() const { return automaticRunning_; }
    const FrameHistory& history() const { return history_; }
    // The window is back at its original frame: it records a new one when it is next placed.
    void forgetOriginal(const WindowID& id) { history_.original.erase(id); }
    // Forgets the history of every window that is not in `windows`.
    void retain(const std::unordered_set<WindowID>& windows) { history_.retain(windows); }

private:
    bool displaysUnchanged(const std::vector<DisplayInfo>& snapshot) const;
    bool stops(const PlacementBatch& batch, const std::vector<DisplayInfo>& snapshot);
    bool ruleStillHolds(const PlacementBatch& batch, const FrameRequest& request);
    // `landed`: the result is on a display that is still connected.
    void record(const PlacementBatch& batch, const FrameResult& result, bool changed, bool landed);
    void report(const PlacementBatch& batch, const std::vector<FrameResult>& results, int changed);
    void runDeferred();
    std::string text(std::string_view key) const { return localizer_.text(key); }

    // `displayChanges`: the count of display changes when the batch started.
    static Task<void> batchTask(WeakGuard alive, PlacementQueue* self, PlacementBatch batch,
                                std::vector<DisplayInfo> snapshot, std::uint64_t displayChanges);
    static Task<std::vector<FrameResult>> alignStacks(WeakGuard alive, PlacementQueue* self,
                                                      std::vector<FrameResult> results,
                                                      const PlacementBatch* batch,
                                                      std::vector<DisplayInfo> snapshot);
    static Task<std::vector<FrameResult>> alignStack(WeakGuard alive, PlacementQueue* self,
                                                     std::vector<FrameResult> results, StackPlacement stack,
                                                     std::vector<DisplayInfo> displays);

    Loop& loop_;
    AccessibilityService& ax_;
    Detachments& detachments_;
    const Localizer& localizer_;
    PlacementQueueView view_;

    FrameHistory history_;
    TaskHandle task_;
    bool automaticRunning_ = false;
    // A command that arrived while an automatic batch ran: the last one wins.
    std::function<void()> deferred_;
    // How often the display list changed: a batch compares it to notice a display that went and came back.
    std::uint64_t displayChanges_ = 0;
    bool stopped_ = false;

    LifetimeGuard guard_; // last: expires first
};

} // namespace quillmar
