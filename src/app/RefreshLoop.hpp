#pragma once

// Keeps the coordinator's window list fresh: it follows the service's change notifications, turns a
// burst of them into one discovery on a later turn and hands it to the coordinator's automatic pass, and
// asks the front application for its focused window when that application says its focus moved.
//
// Main loop only. Its tasks hold it weakly and do nothing once it is gone; once stop() has run, no
// refresh or focus query starts again.

#include "models/AXChange.hpp"
#include "models/DisplayInfo.hpp"
#include "models/ManagedWindow.hpp"
#include "models/RunningApp.hpp"
#include "runtime/Loop.hpp"
#include "runtime/Published.hpp"
#include "runtime/Task.hpp"
#include "runtime/WeakGuard.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

namespace quillmar {

class AccessibilityService;

// The running applications a discovery covers, read once together with the processes that are hidden.
struct RunningApps {
    // The regular ones, in the workspace's order.
    std::vector<RunningApp> regular;
    std::unordered_set<std::int32_t> hiddenPids;
};

// What the refresh reads and calls of the coordinator.
struct RefreshView {
    const Published<bool>& trusted;
    const Published<std::vector<DisplayInfo>>& displays;
    // The application in front other than this program; its focus notifications ask for its window.
    const std::optional<RunningApp>& externalApp;
    Published<std::optional<ManagedWindow>>& focused;
    // Whether the next pass must retile; taken (and cleared) by the pass that runs.
    bool& forceReflow;
    // A placement runs or the user holds a drag: a refresh now would fight it, and waits for its end.
    std::function<bool()> held;
    std::function<RunningApps()> running;
    // The automatic pass over a discovery.
    std::function<void(std::vector<ManagedWindow> discovered, bool force,
                       const std::unordered_set<std::int32_t>& hiddenPids)>
        process;
};

class RefreshLoop {
public:
    RefreshLoop(Loop& loop, AccessibilityService& ax, RefreshView view);
    // The tasks hold only a weak guard; cancelling wakes them so they end on their next turn.
    ~RefreshLoop();
    RefreshLoop(const RefreshLoop&) = delete;
    RefreshLoop& operator=(const RefreshLoop&) = delete;

    // Starts following the service's change notifications.
    void start();
    void stop();

    // Schedules a discovery unless one is scheduled or running; one asked for meanwhile follows it.
    void request(bool reflow);
    // Asks the front application for its focused window.
    void updateFocus();
    // Trust went: the scheduled refresh and the focus query end without a result.
    void cancel();

    // A refresh is scheduled or running.
    bool scheduled() const { return static_cast<bool>(updateTask_); }
    // A refresh was asked for and has not started its discovery yet.
    bool pending() const { return pending_; }

private:
    void handleChange(const AXChange& change);
    void startFocusQuery(const RunningApp& application);

    static Task<void> refreshTask(WeakGuard alive, RefreshLoop* self);
    static Task<void> changeLoop(WeakGuard alive, RefreshLoop* self);
    static Task<void> focusQuery(WeakGuard alive, RefreshLoop* self, RunningApp application);

    Loop& loop_;
    AccessibilityService& ax_;
    RefreshView view_;
    TaskHandle updateTask_;
    TaskHandle events_;
    TaskHandle focusTask_;
    bool pending_ = false;
    bool stopped_ = false;

    LifetimeGuard guard_; // last: expires first
};

} // namespace quillmar
