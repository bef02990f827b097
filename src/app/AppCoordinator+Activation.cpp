#include "app/AppCoordinator.hpp"

#include "runtime/Sleep.hpp"
#include "services/WindowServer.hpp"

#include <algorithm>
#include <chrono>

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

void AppCoordinator::logFocus(const std::string& line) {
    platform_.log.write(focusCategory, LogLevel::info, line);
}

std::optional<RunningApplication> AppCoordinator::runningApplication(std::int32_t pid) {
    for (RunningApplication& application : platform_.workspace.runningApplications())
        if (application.pid == pid && !application.terminated)
            return std::move(application);
    return std::nullopt;
}

std::optional<WindowServer::VisibleWindow> AppCoordinator::firstEntry(std::uint32_t windowID) {
    for (WindowServer::VisibleWindow& entry : WindowServer::allWindows(platform_.windowList))
        if (entry.id == windowID)
            return std::move(entry);
    return std::nullopt;
}

std::vector<RunningApp>
AppCoordinator::applicationsWithoutWindows(const std::unordered_set<std::int32_t>& pids) {
    std::vector<RunningApp> list = applications();
    std::erase_if(list, [&](const RunningApp& application) { return pids.contains(application.pid); });
    return list;
}

void AppCoordinator::activate(const WindowID& id) {
    spawn(platform_.loop, activateTask(guard_.weak(), this, id));
}

void AppCoordinator::activateOtherSpaceWindow(std::int32_t pid, std::uint32_t windowID,
                                              const std::string& title) {
    spawn(platform_.loop, otherSpaceTask(guard_.weak(), this, pid, windowID, title));
}

void AppCoordinator::activateApplication(std::int32_t pid) {
    if (!runningApplication(pid))
        return;
    if (ports_.program.isActive())
        ports_.program.yieldActivation(pid);
    applicationControl_.unhide(pid);
    applicationControl_.activate(pid, ActivationOptions::none);
    spawn(platform_.loop, applicationTask(guard_.weak(), this, pid));
}

Task<bool> AppCoordinator::focusSingleWindow(WeakGuard alive, AppCoordinator* self, WindowID id) {
    if (!self->windowFocus_.isAvailable()) {
        self->logFocus("single-window focus unavailable symbols=false");
        co_return false;
    }
    const auto& list = self->windows.get();
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const ManagedWindow& window) { return window.id == id; });
    if (found == list.end()) {
        self->logFocus("single-window focus unavailable symbols=true");
        co_return false;
    }
    const ManagedWindow window = *found; // the list may change while this waits
    if (window.minimized) {
        co_await self->ax_.unminimize(id);
        if (!alive)
            co_return false;
        co_await sleep(settleAfterUnminimize);
        if (!alive)
            co_return false;
    }
    const auto entry =
        WindowServer::matchingWindow(window, WindowServer::visibleWindows(self->platform_.windowList));
    if (entry && self->windowFocus_.focus(id.pid, entry->id)) {
        const bool raised = co_await self->ax_.raiseWindowOnly(id);
        if (!alive)
            co_return false;
        self->logFocus("single-window focus pid=" + std::to_string(id.pid) +
                       " window=" + std::to_string(entry->id) + " raised=" + flag(raised));
        if (!raised)
            self->message = self->text(notRaised);
        co_return true;
    }
    self->logFocus("no window-server match or focus failed for pid=" + std::to_string(id.pid));
    co_return false;
}

Task<void> AppCoordinator::activateTask(WeakGuard alive, AppCoordinator* self, WindowID id) {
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
            if (self->ports_.program.isActive())
                self->ports_.program.yieldActivation(id.pid);
            self->applicationControl_.activate(id.pid, ActivationOptions::none);
        }
        co_await sleep(betweenRaises);
        if (!alive)
            co_return;
        const bool secondRaise = co_await self->ax_.raise(id);
        if (!alive)
            co_return;
        if (!firstRaise && !secondRaise)
            self->message = self->text(notRaised);
    }
    self->updateFocus();
    self->stackHover().schedulePromotion();
}

Task<bool> AppCoordinator::waitForWindow(WeakGuard alive, AppCoordinator* self, std::uint32_t windowID,
                                         int limitMilliseconds) {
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

Task<void> AppCoordinator::otherSpaceTask(WeakGuard alive, AppCoordinator* self, std::int32_t pid,
                                          std::uint32_t windowID, std::string title) {
    if (!alive)
        co_return;
    const auto entry = self->firstEntry(windowID);
    if (!entry || !entry->onScreen) {
        co_await self->ax_.bringAppToFront(pid);
        if (!alive)
            co_return;
        if (self->runningApplication(pid))
            self->applicationControl_.activate(pid, ActivationOptions::allWindows);
    }
    const bool onScreen = co_await waitForWindow(alive, self, windowID, otherSpaceLimitMilliseconds);
    if (!alive)
        co_return;
    const auto front = self->platform_.workspace.frontmostApplication();
    self->logFocus("other-space switch onScreen=" + flag(onScreen) +
                   " front=" + std::to_string(front.value_or(-1)));

    std::vector<ManagedWindow> discovered =
        co_await self->ax_.discover(self->applications(), self->displays.get());
    if (!alive)
        co_return;
    std::vector<ManagedWindow> candidates;
    std::copy_if(discovered.begin(), discovered.end(), std::back_inserter(candidates),
                 [pid](const ManagedWindow& window) { return window.id.pid == pid; });
    std::optional<ManagedWindow> target;
    if (!title.empty()) {
        const auto named = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const ManagedWindow& window) { return window.title == title; });
        if (named != candidates.end())
            target = *named;
    }
    if (!target && candidates.size() == 1)
        target = candidates.front();
    self->logFocus("other-space windows=" + std::to_string(candidates.size()) +
                   " matched=" + flag(target.has_value()));

    self->windowFocus_.focus(pid, windowID); // what it answers changes nothing below
    if (target) {
        const bool raised = co_await self->ax_.raiseWindowOnly(target->id);
        if (!alive)
            co_return;
        self->logFocus("other-space raised ok=" + flag(raised));
    }
    self->updateFocus();
    self->requestRefresh(false);
}

Task<void> AppCoordinator::applicationTask(WeakGuard alive, AppCoordinator* self, std::int32_t pid) {
    if (!alive)
        co_return;
    co_await self->ax_.bringAppToFront(pid);
    if (!alive)
        co_return;
    self->requestRefresh(false);
}

} // namespace quillmar
