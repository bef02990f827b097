/*
 * A change of focused or main window in the front application starts a focus query; other kinds of
 * change go through request(), which spawns a delayed discovery. pending_ holds the wish for a
 * refresh and updateTask_ the task that serves it, so a request made while a task exists only sets
 * the flag, and the task asks again at its end. Each coroutine carries a weak guard beside the raw
 * pointer and tests the guard after a wait before it touches the object.
 */
#include "app/RefreshLoop.hpp"

#include "platform/AXNames.hpp"
#include "runtime/Sleep.hpp"
#include "services/AccessibilityService.hpp"

#include <chrono>
#include <utility>

namespace quillmar {

namespace {

// Turns a burst of notifications into one discovery.
constexpr Duration refreshDelay = std::chrono::milliseconds(150);

} // namespace

RefreshLoop::RefreshLoop(Loop& loop, AccessibilityService& ax, RefreshView view)
    : loop_(loop), ax_(ax), view_(std::move(view)) {}

RefreshLoop::~RefreshLoop() {
    updateTask_.cancel();
    events_.cancel();
    focusTask_.cancel();
}

void RefreshLoop::start() {
    if (stopped_ || events_)
        return;
    events_ = spawn(loop_, changeLoop(guard_.weak(), this));
}

void RefreshLoop::stop() {
    stopped_ = true;
    updateTask_.cancel();
    focusTask_.cancel();
    events_.cancel();
}

void RefreshLoop::cancel() {
    updateTask_.cancel();
    focusTask_.cancel();
}

void RefreshLoop::request(bool reflow) {
    if (stopped_ || !view_.trusted.get())
        return;
    // A true from an earlier request survives a later false until a pass takes it.
    view_.forceReflow = view_.forceReflow || reflow;
    pending_ = true;
    // During a hold pending_ stays set, but nothing here watches for the end of the hold, so a new
    // request() has to follow it.
    if (updateTask_ || view_.held())
        return;
    updateTask_ = spawn(loop_, refreshTask(guard_.weak(), this));
}

Task<void> RefreshLoop::refreshTask(WeakGuard alive, RefreshLoop* self) {
    co_await sleep(refreshDelay);
    if (!alive)
        co_return;
    if (!isCancelled() && self->view_.trusted.get() && !self->view_.held()) {
        // Cleared before the wait below, so a request made during the discovery sets it again and
        // is seen at the end.
        self->pending_ = false;
        const bool force = std::exchange(self->view_.forceReflow, false);
        const std::vector<DisplayInfo> snapshot = self->view_.displays.get();
        RunningApps running = self->view_.running();
        std::vector<ManagedWindow> discovered =
            co_await self->ax_.discover(std::move(running.regular), snapshot);
        if (!alive)
            co_return;
        // A display change meanwhile requested its own refresh with reflow.
        if (!isCancelled() && self->view_.trusted.get() && self->view_.displays.get() == snapshot)
            self->view_.process(std::move(discovered), force, running.hiddenPids);
        if (!alive)
            co_return;
    }
    // request() spawns nothing while this handle is set, so it is emptied first; the false below
    // leaves a stored reflow as it is.
    self->updateTask_ = {};
    if (self->pending_)
        self->request(false);
}

Task<void> RefreshLoop::changeLoop(WeakGuard alive, RefreshLoop* self) {
    Stream<AXChange>& changes = self->ax_.changes();
    while (true) {
        std::optional<AXChange> change = co_await changes.next();
        if (!alive || !change)
            co_return;
        self->handleChange(*change);
    }
}

void RefreshLoop::handleChange(const AXChange& change) {
    if (change.notification == AXName::focusedWindowChanged ||
        change.notification == AXName::mainWindowChanged) {
        const auto& front = view_.externalApp;
        if (front && change.pid == front->pid && view_.trusted.get())
            startFocusQuery(*front);
        return;
    }
    request(false);
}

void RefreshLoop::updateFocus() {
    if (view_.trusted.get() && view_.externalApp)
        startFocusQuery(*view_.externalApp);
}

void RefreshLoop::startFocusQuery(const RunningApp& application) {
    if (stopped_)
        return;
    // Only the newest query may publish; an older one finds itself cancelled when its answer
    // comes.
    focusTask_.cancel();
    focusTask_ = spawn(loop_, focusQuery(guard_.weak(), this, application));
}

Task<void> RefreshLoop::focusQuery(WeakGuard alive, RefreshLoop* self, RunningApp application) {
    if (!alive)
        co_return;
    const std::vector<DisplayInfo> snapshot = self->view_.displays.get();
    std::optional<ManagedWindow> window = co_await self->ax_.focused(application, snapshot);
    if (!alive)
        co_return;
    // The front application may have changed during the wait, and then the answer belongs to the
    // wrong one and is dropped.
    const auto& front = self->view_.externalApp;
    if (!isCancelled() && self->view_.trusted.get() && front && front->pid == application.pid)
        self->view_.focused = std::move(window);
}

} // namespace quillmar
