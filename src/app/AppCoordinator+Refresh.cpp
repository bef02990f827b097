#include "app/AppCoordinator.hpp"

#include "platform/AXNames.hpp"
#include "runtime/Sleep.hpp"

#include <algorithm>
#include <chrono>

namespace quillmar {

namespace {

// Turns a burst of notifications into one discovery.
constexpr Duration refreshDelay = std::chrono::milliseconds(150);

} // namespace

void AppCoordinator::requestRefresh(bool reflow) {
    if (stopped_ || !trusted.get())
        return;
    forceReflow = forceReflow || reflow;
    pendingRefresh_ = true;
    if (updateTask_ || busy.get() || dragHeld())
        return;
    updateTask_ = spawn(platform_.loop, refreshTask(guard_.weak(), this));
}

bool AppCoordinator::dragHeld() {
    // Both must agree: a mouse-up the monitor missed must not hold refreshes back for good.
    return drag_ && drag_->pressed() && (pointer_.pressedButtons() & MouseButton::left) != 0;
}

Task<void> AppCoordinator::refreshTask(WeakGuard alive, AppCoordinator* self) {
    co_await sleep(refreshDelay);
    if (!alive)
        co_return;
    if (!isCancelled() && self->trusted.get() && !self->busy.get() && !self->dragHeld()) {
        self->pendingRefresh_ = false;
        const bool force = std::exchange(self->forceReflow, false);
        const std::vector<DisplayInfo> snapshot = self->displays.get();
        std::vector<ManagedWindow> discovered = co_await self->ax_.discover(self->applications(), snapshot);
        if (!alive)
            co_return;
        // A display change meanwhile requested its own refresh with reflow.
        if (!isCancelled() && self->trusted.get() && self->displays.get() == snapshot)
            self->process(std::move(discovered), force);
    }
    self->updateTask_ = {};
    if (self->pendingRefresh_)
        self->requestRefresh(false);
}

Task<void> AppCoordinator::changeLoop(WeakGuard alive, AppCoordinator* self) {
    Stream<AXChange>& changes = self->ax_.changes();
    while (true) {
        std::optional<AXChange> change = co_await changes.next();
        if (!alive || !change)
            co_return;
        self->handleChange(*change);
    }
}

void AppCoordinator::handleChange(const AXChange& change) {
    if (change.notification == AXName::focusedWindowChanged ||
        change.notification == AXName::mainWindowChanged) {
        if (externalApp && change.pid == externalApp->pid && trusted.get())
            startFocusQuery(*externalApp);
        return;
    }
    requestRefresh(false);
}

void AppCoordinator::updateFocus() {
    if (trusted.get() && externalApp)
        startFocusQuery(*externalApp);
}

void AppCoordinator::startFocusQuery(const RunningApp& application) {
    if (stopped_)
        return;
    focusTask_.cancel();
    focusTask_ = spawn(platform_.loop, focusQuery(guard_.weak(), this, application));
}

Task<void> AppCoordinator::focusQuery(WeakGuard alive, AppCoordinator* self, RunningApp application) {
    if (!alive)
        co_return;
    const std::vector<DisplayInfo> snapshot = self->displays.get();
    std::optional<ManagedWindow> window = co_await self->ax_.focused(application, snapshot);
    if (!alive)
        co_return;
    if (!isCancelled() && self->trusted.get() && self->externalApp &&
        self->externalApp->pid == application.pid)
        self->focused = std::move(window);
}

std::vector<RunningApp> AppCoordinator::applications() {
    std::vector<RunningApp> list;
    for (const RunningApplication& application : platform_.workspace.runningApplications()) {
        if (application.activationPolicy != ActivationPolicy::regular)
            continue;
        if (auto identified = identify(application))
            list.push_back(std::move(*identified));
    }
    return list;
}

std::optional<RunningApp> AppCoordinator::identify(const RunningApplication& application) const {
    if (application.pid == platform_.workspace.currentProcessIdentifier() || application.terminated ||
        !application.bundleIdentifier)
        return std::nullopt;
    const std::string& bundle = *application.bundleIdentifier;
    return RunningApp{application.pid, application.localizedName.value_or(bundle), bundle,
                      application.hidden};
}

} // namespace quillmar
