#include "app/AppCoordinator.hpp"

#include "app/PlacementQueue.hpp"

#include "layouts/CoordinateConverter.hpp"
#include "layouts/DisplayRecovery.hpp"
#include "layouts/SnapTarget.hpp"

#include <algorithm>
#include <utility>

namespace quillmar {

void AppCoordinator::withFocused(std::function<void(const ManagedWindow&)> action) {
    if (stopped_ || !requireWindowControl())
        return;
    // An automatic batch does not refuse the user's command: the command waits for it to end.
    if (busy.get() && !placementQueue_->automaticRunning()) {
        message = text("Wait for the current placement to finish.");
        return;
    }
    const std::optional<RunningApp> target = frontTarget();
    if (!target) {
        message = text("Focus a window first.");
        return;
    }
    externalApp = *target;
    spawn(platform_.loop, focusedAction(guard_.weak(), this, *target, std::move(action), std::nullopt));
}

std::optional<RunningApp> AppCoordinator::frontTarget() {
    // While this program is in front (its menu or settings), the commands act on the one before it.
    if (const auto front = platform_.workspace.frontmostApplication())
        if (const auto record = runningApplication(*front);
            record && record->activationPolicy == ActivationPolicy::regular)
            if (auto application = identify(*record))
                return application;
    return externalApp;
}

Task<void> AppCoordinator::focusedAction(WeakGuard alive, AppCoordinator* self, RunningApp application,
                                         std::function<void(const ManagedWindow&)> action,
                                         std::optional<WindowID> expected) {
    if (!alive)
        co_return;
    std::optional<ManagedWindow> window = co_await self->ax_.focused(application, self->displays.get());
    if (!alive)
        co_return;
    // A command kept for the end of an automatic batch was meant for one window only.
    if (expected && (!window || window->id != *expected))
        co_return;
    if (!window || !window->isEligible()) {
        self->message = self->text("No movable window is focused.");
        co_return;
    }
    // The user may have moved on, or a placement started, while the window was looked up.
    const std::optional<RunningApp> front = self->frontTarget();
    if (!self->trusted.get() || !front || front->pid != application.pid)
        co_return;
    if (self->busy.get()) {
        // The last command wins; the batch runs it when it ends.
        // Looked up again then: it acts only while the same window still exists and has the focus.
        if (self->placementQueue_->automaticRunning())
            self->placementQueue_->defer([self, application, id = window->id, action] {
                spawn(self->platform_.loop,
                      focusedAction(self->guard_.weak(), self, application, action, id));
            });
        co_return;
    }
    self->focused = *window;
    action(*window);
}

void AppCoordinator::snap(Snap position) {
    if (position == Snap::restore) {
        undo(true);
        return;
    }
    withFocused([this, position](const ManagedWindow& window) { snapWindow(window, position); });
}

void AppCoordinator::undo(bool original) {
    withFocused([this, original](const ManagedWindow& window) { undoWindow(window, original); });
}

void AppCoordinator::moveDisplay(int step) {
    withFocused([this, step](const ManagedWindow& window) { moveWindowToDisplay(window, step); });
}

void AppCoordinator::snapWindow(const ManagedWindow& window, Snap position) {
    const auto display = CoordinateConverter::display(window.frame, displays.get());
    if (!display)
        return;
    const auto target = SnapTarget::frame(position, window.frame, area(*display), preferences().gap);
    if (!target)
        return;
    place(PlacementBatch{
        .requests = {FrameRequest{window.id, *target, display->usable, position != Snap::center}},
        .report = true,
        .adoptAsManual = true,
        .recordHistory = true,
    });
}

void AppCoordinator::undoWindow(const ManagedWindow& window, bool original) {
    const FrameHistory& history = placementQueue_->history();
    const auto& saved = original ? history.original : history.previous;
    const auto frame = saved.find(window.id);
    if (frame == saved.end()) {
        message = text("This window has no saved position.");
        return;
    }
    place(PlacementBatch{
        .requests = {FrameRequest{window.id, frame->second, std::nullopt, true}},
        .report = true,
        .adoptAsManual = true,
        .recordHistory = true,
        // After the batch's own history entry: a window back at its original frame records a new one
        // when it is next placed.
        .onResult =
            [this, original](const FrameResult& result) {
                if (original && result.reachedTarget)
                    placementQueue_->forgetOriginal(result.id);
            },
    });
}

void AppCoordinator::moveWindowToDisplay(const ManagedWindow& window, int step) {
    const auto& list = displays.get();
    if (list.size() < 2)
        return;
    const auto current = CoordinateConverter::display(window.frame, list);
    if (!current)
        return;
    const auto index = std::find(list.begin(), list.end(), *current) - list.begin();
    const auto count = static_cast<std::ptrdiff_t>(list.size());
    // A true modulo: a step to the left of the first display wraps to the last.
    const auto next = static_cast<std::size_t>(((index + step) % count + count) % count);
    const DisplayInfo& target = list[next];
    place(PlacementBatch{
        .requests = {DisplayRecovery::transfer(window, list, target)},
        .report = true,
        .adoptAsManual = true,
        .recordHistory = true,
    });
}

} // namespace quillmar
