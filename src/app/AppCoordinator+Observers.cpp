/*
 * Turns outside events into coordinator work: an activation captures the front application, the
 * other workspace events ask for a refresh, and a screen change republishes the displays. The
 * callbacks do nothing once the coordinator is gone or stopped, and each registration leaves an
 * entry in tokens_ that stands for its removal.
 */
#include "app/AppCoordinator.hpp"

#include "app/CoordinatorShortcuts.hpp"
#include "app/Detachments.hpp"
#include "app/PlacementQueue.hpp"
#include "services/ScreenManager.hpp"

// The observers start() installs: each routes a workspace, screen or program event to the parts it
// concerns, so they live where the parts meet.

namespace quillmar {

void AppCoordinator::installObservers() {
    watch(WorkspaceEvent::applicationActivated, &AppCoordinator::applicationActivated);
    for (const WorkspaceEvent event :
         {WorkspaceEvent::applicationLaunched, WorkspaceEvent::applicationTerminated,
          WorkspaceEvent::applicationHidden, WorkspaceEvent::applicationUnhidden,
          WorkspaceEvent::activeSpaceChanged, WorkspaceEvent::woke})
        watch(event, &AppCoordinator::refreshObserved);
    const ScreenObserverToken screens =
        platform_.screens.addParametersObserver([alive = guard_.weak(), this] {
            // The guard has to be tested first: stopped_ is read through this, which may no longer
            // exist when alive is false.
            if (alive && !stopped_)
                screenConfigurationChanged();
        });
    // The removal holds the screen service by reference and does not go through the coordinator,
    // so that service has to outlive tokens_.
    tokens_.emplace_back(
        [&screensRef = platform_.screens, screens] { screensRef.removeParametersObserver(screens); });
    watchProgram(ProgramEvent::becameActive, &AppCoordinator::becameActiveObserved);
    watchProgram(ProgramEvent::resignedActive, &AppCoordinator::resignedActiveObserved);
}

void AppCoordinator::watch(WorkspaceEvent event, void (AppCoordinator::*handler)()) {
    const WorkspaceObserverToken token =
        workspaceEvents_.addObserver(event, [alive = guard_.weak(), this, handler] {
            if (alive && !stopped_)
                (this->*handler)();
        });
    tokens_.emplace_back([&events = workspaceEvents_, token] { events.removeObserver(token); });
}

void AppCoordinator::watchProgram(ProgramEvent event, void (AppCoordinator::*handler)()) {
    // observe() returns the entry for tokens_ itself, so no removal closure is built here as in
    // watch().
    tokens_.push_back(ports_.program.observe(event, [alive = guard_.weak(), this, handler] {
        if (alive && !stopped_)
            (this->*handler)();
    }));
}

void AppCoordinator::applicationActivated() {
    if (stackHover_) {
        stackHover_->dismiss();
        stackHover_->schedulePromotion();
    }
    captureFrontApp();
    checkPermission();
}

void AppCoordinator::refreshObserved() {
    requestRefresh(false);
}

void AppCoordinator::becameActiveObserved() {
    checkPermission();
    loginStatus = loginItem_.status();
}

void AppCoordinator::resignedActiveObserved() {
    shortcuts_->setRecording(false);
}

void AppCoordinator::captureFrontApp() {
    if (stopped_)
        return;
    const auto front = platform_.workspace.frontmostApplication();
    if (!front)
        return;
    const auto record = runningApplication(*front);
    if (!record || record->activationPolicy != ActivationPolicy::regular)
        return;
    // When this program comes to the front, identify() returns nothing for its own pid, so
    // externalApp keeps the application that was in front before.
    const auto application = identify(*record);
    if (!application)
        return;
    // Compared by pid: a switch from 10 to 11 drops the focused window, which belonged to 10,
    // while another activation of 10 keeps it.
    if (!externalApp || externalApp->pid != application->pid) {
        externalApp = application;
        focused = std::nullopt;
    }
    updateFocus();
    requestRefresh(false);
}

void AppCoordinator::screenConfigurationChanged() {
    std::vector<DisplayInfo> fresh = ScreenManager::displays(platform_.screens);
    // A copy, because displays is overwritten below while the detachments and the comparison still
    // need the earlier list.
    const std::vector<DisplayInfo> old = displays.get();
    // Told on each notification, even when both lists are equal; the placement queue hears only of
    // a real difference.
    detachments_->displaysChanged(windows.get(), old, fresh);
    if (fresh != old)
        placementQueue_->displaysChanged();
    displays = std::move(fresh);
    if (drag_)
        drag_->cancelPreview();
    resetStackHover();
    // Forced, because the set of windows can be the same while the areas they tile into have
    // changed.
    requestRefresh(true);
}

} // namespace quillmar
