/*
 * For a window from the list, focusSingleWindow() tries the window server first, and
 * activateTask() falls back to raising the window and activating its process when that returns
 * false. For a window known by its number, otherSpaceTask() brings the application forward if
 * needed, waits for the window to show, then looks for it in a fresh discovery. Task parameters
 * are copies, and the guard is tested after each wait before the object is used again, since
 * callers and object can be gone by then.
 */
#include "app/WindowActivation.hpp"

#include "runtime/Sleep.hpp"
#include "services/WindowServer.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace quillmar {

namespace {

constexpr Duration settleAfterUnminimize = std::chrono::milliseconds(300);
constexpr Duration betweenRaises = std::chrono::milliseconds(120);
constexpr Duration lookupInterval = std::chrono::milliseconds(100);
constexpr int otherSpaceLimitMilliseconds = 1500;
constexpr std::string_view notRaised = "The window manager did not raise the selected window.";

std::string flag(bool value) {
    return value ? "true" : "false";
}

} // namespace

WindowActivation::WindowActivation(const Platform& platform, AccessibilityService& ax, ProgramHost& program,
                                   const Localizer& localizer, ActivationView view)
    : loop_(platform.loop), workspace_(platform.workspace), windowList_(platform.windowList),
      applicationControl_(*platform.applications), log_(platform.log), ax_(ax), program_(program),
      localizer_(localizer), view_(std::move(view)), windowFocus_(platform.processFront) {}

// Every activation writes a line: debugging detail, left out of a normal run's log.
void WindowActivation::log(const std::string& line) {
    log_.write(focusCategory, LogLevel::debug, line);
}

std::optional<RunningApplication> WindowActivation::runningApplication(std::int32_t pid) {
    for (RunningApplication& application : workspace_.runningApplications())
        if (application.pid == pid && !application.terminated)
            return std::move(application);
    return std::nullopt;
}

// Looks through all windows, so a found entry may be off screen; callers test onScreen themselves.
std::optional<WindowServer::VisibleWindow> WindowActivation::firstEntry(std::uint32_t windowID) {
    for (WindowServer::VisibleWindow& entry : WindowServer::allWindows(windowList_))
        if (entry.id == windowID)
            return std::move(entry);
    return std::nullopt;
}

void WindowActivation::activate(const WindowID& id) {
    spawn(loop_, activateTask(guard_.weak(), this, id));
}

void WindowActivation::activateOtherSpaceWindow(std::int32_t pid, std::uint32_t windowID,
                                                const std::string& title) {
    spawn(loop_, otherSpaceTask(guard_.weak(), this, pid, windowID, title));
}

void WindowActivation::activateApplication(std::int32_t pid) {
    if (!runningApplication(pid))
        return;
    // This program can give up activation only while it is active, and does so before the other
    // one is activated.
    if (program_.isActive())
        program_.yieldActivation(pid);
    applicationControl_.unhide(pid);
    applicationControl_.activate(pid, ActivationOptions::none);
    spawn(loop_, applicationTask(guard_.weak(), this, pid));
}

// True means the window server gave the focus, even when the raise after it failed; false tells
// activateTask() to go the other way.
Task<bool> WindowActivation::focusSingleWindow(WeakGuard alive, WindowActivation* self, WindowID id) {
    if (!self->windowFocus_.isAvailable()) {
        self->log("single-window focus unavailable symbols=false");
        co_return false;
    }
    const auto& list = self->view_.windows.get();
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const ManagedWindow& window) { return window.id == id; });
    if (found == list.end()) {
        self->log("single-window focus unavailable symbols=true");
        co_return false;
    }
    const ManagedWindow window = *found; // the list may change while this waits
    // A minimized window is restored first and given time to settle, because the match below looks
    // only among visible windows.
    if (window.minimized) {
        co_await self->ax_.unminimize(id);
        if (!alive)
            co_return false;
        co_await sleep(settleAfterUnminimize);
        if (!alive)
            co_return false;
    }
    const auto entry = WindowServer::matchingWindow(window, WindowServer::visibleWindows(self->windowList_));
    if (entry && self->windowFocus_.focus(id.pid, entry->id)) {
        const bool raised = co_await self->ax_.raiseWindowOnly(id);
        if (!alive)
            co_return false;
        self->log("single-window focus pid=" + std::to_string(id.pid) +
                  " window=" + std::to_string(entry->id) + " raised=" + flag(raised));
        // Reported here because returning true keeps activateTask() from raising again.
        if (!raised)
            self->view_.message = self->localizer_.text(notRaised);
        co_return true;
    }
    self->log("no window-server match or focus failed for pid=" + std::to_string(id.pid));
    co_return false;
}

Task<void> WindowActivation::activateTask(WeakGuard alive, WindowActivation* self, WindowID id) {
    if (!alive)
        co_return;
    const bool focusedDirectly = co_await focusSingleWindow(alive, self, id);
    if (!alive)
        co_return;
    if (!focusedDirectly) {
        const bool running = self->runningApplication(id.pid).has_value();
        const bool firstRaise = co_await self->ax_.raise(id);
        if (!alive)
            co_return;
        if (running) {
            if (self->program_.isActive())
                self->program_.yieldActivation(id.pid);
            self->applicationControl_.activate(id.pid, ActivationOptions::none);
        }
        // The window is raised once more after its process was activated; one success is enough,
        // and the message appears only when both raises failed.
        co_await sleep(betweenRaises);
        if (!alive)
            co_return;
        const bool secondRaise = co_await self->ax_.raise(id);
        if (!alive)
            co_return;
        if (!firstRaise && !secondRaise)
            self->view_.message = self->localizer_.text(notRaised);
    }
    // Reached after a failed raise too, so the focused window is read again whatever the outcome.
    self->view_.updateFocus();
    self->view_.windowActivated();
}

Task<bool> WindowActivation::waitForWindow(WeakGuard alive, WindowActivation* self, std::uint32_t windowID,
                                           int limitMilliseconds) {
    // A limit of 1500 ms gives 15 steps: lookups run for steps 0 to 15, sixteen in all, with 15
    // sleeps between them. The divisor has to match lookupInterval, or the limit no longer holds.
    const int steps = limitMilliseconds / 100;
    for (int step = 0;; ++step) {
        const auto entry = self->firstEntry(windowID);
        if (entry && entry->onScreen)
            co_return true;
        if (step == steps)
            co_return false;
        co_await sleep(lookupInterval);
        if (!alive)
            co_return false;
    }
}

Task<void> WindowActivation::otherSpaceTask(WeakGuard alive, WindowActivation* self, std::int32_t pid,
                                            std::uint32_t windowID, std::string title) {
    if (!alive)
        co_return;
    // A window already on screen needs no switch, so this step is skipped for it.
    const auto entry = self->firstEntry(windowID);
    if (!entry || !entry->onScreen) {
        co_await self->ax_.bringAppToFront(pid);
        if (!alive)
            co_return;
        if (self->runningApplication(pid))
            self->applicationControl_.activate(pid, ActivationOptions::allWindows);
    }
    // The answer goes only to the log: after a timeout the task still tries to find and focus the
    // window.
    const bool onScreen = co_await waitForWindow(alive, self, windowID, otherSpaceLimitMilliseconds);
    if (!alive)
        co_return;
    const auto front = self->workspace_.frontmostApplication();
    self->log("other-space switch onScreen=" + flag(onScreen) +
              " front=" + std::to_string(front.value_or(-1)));

    // Discovery comes after the switch so that it sees the windows as they are now; view_.windows
    // may be older.
    std::vector<ManagedWindow> discovered =
        co_await self->ax_.discover(self->view_.applications(), self->view_.displays.get());
    if (!alive)
        co_return;
    std::vector<ManagedWindow> candidates;
    std::copy_if(discovered.begin(), discovered.end(), std::back_inserter(candidates),
                 [pid](const ManagedWindow& window) { return window.id.pid == pid; });
    // The title decides first, the earliest window winning among equal titles. Failing that, a
    // lone window of the process is taken, so a title that changed meanwhile does no harm; with
    // two candidates and no match, none is chosen rather than perhaps the wrong one.
    std::optional<ManagedWindow> target;
    if (!title.empty()) {
        const auto named = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const ManagedWindow& window) { return window.title == title; });
        if (named != candidates.end())
            target = *named;
    }
    if (!target && candidates.size() == 1)
        target = candidates.front();
    self->log("other-space windows=" + std::to_string(candidates.size()) +
              " matched=" + flag(target.has_value()));

    self->windowFocus_.focus(pid, windowID); // what it answers changes nothing below
    // Without a target the window server's focus is the only attempt, and the refresh still
    // follows.
    if (target) {
        const bool raised = co_await self->ax_.raiseWindowOnly(target->id);
        if (!alive)
            co_return;
        self->log("other-space raised ok=" + flag(raised));
    }
    self->view_.updateFocus();
    self->view_.requestRefresh(false);
}

// activateApplication() has already unhidden and activated the process; this brings it forward
// through accessibility as well and then has the list refreshed.
Task<void> WindowActivation::applicationTask(WeakGuard alive, WindowActivation* self, std::int32_t pid) {
    if (!alive)
        co_return;
    co_await self->ax_.bringAppToFront(pid);
    if (!alive)
        co_return;
    self->view_.requestRefresh(false);
}

} // namespace quillmar
