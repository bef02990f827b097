#include "app/AppCoordinator.hpp"

#include "layouts/CoordinateConverter.hpp"
#include "layouts/DisplayRecovery.hpp"
#include "services/ScreenManager.hpp"

#include <algorithm>

namespace quillmar {

void AppCoordinator::checkPermission() {
    const bool capture = permissions_.screenCaptureGranted();
    if (capture != screenCaptureGranted.get())
        screenCaptureGranted = capture;
    const bool now = platform_.accessibility.isProcessTrusted();
    if (now == trusted.get())
        return;
    trusted = now;
    presentedPermissionHelp_ = false;
    if (now) {
        if (message.get() == permissionMessage_)
            message = text("");
        if (drag_)
            drag_->start();
        updateFocus();
        requestRefresh(true);
        return;
    }
    automatic = false;
    forceReflow = false;
    if (drag_)
        drag_->stop();
    resetStackHover();
    updateTask_.cancel();
    moveTask_.cancel();
    focusTask_.cancel();
    focused = std::nullopt;
    windows = std::vector<ManagedWindow>{};
    topology_.clear();
    disconnectLater();
}

bool AppCoordinator::requireWindowControl() {
    checkPermission();
    if (trusted.get())
        return true;
    message = permissionMessage_;
    if (!presentedPermissionHelp_) {
        presentedPermissionHelp_ = true;
        showSettings(SettingsSection::general);
    }
    return false;
}

void AppCoordinator::installObservers() {
    watch(WorkspaceEvent::applicationActivated, &AppCoordinator::applicationActivated);
    for (const WorkspaceEvent event :
         {WorkspaceEvent::applicationLaunched, WorkspaceEvent::applicationTerminated,
          WorkspaceEvent::applicationHidden, WorkspaceEvent::applicationUnhidden,
          WorkspaceEvent::activeSpaceChanged, WorkspaceEvent::woke})
        watch(event, &AppCoordinator::refreshObserved);
    const ScreenObserverToken screens =
        platform_.screens.addParametersObserver([alive = guard_.weak(), this] {
            if (alive && !stopped_)
                screenConfigurationChanged();
        });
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
    if (recordingShortcut)
        endRecording();
}

void AppCoordinator::endRecording() {
    recordingShortcut = false;
    shortcutErrors = shortcuts_.configure(preferences().shortcuts);
    applyPresentation();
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
    const auto application = identify(*record);
    if (!application)
        return;
    if (!externalApp || externalApp->pid != application->pid) {
        externalApp = application;
        focused = std::nullopt;
    }
    updateFocus();
    requestRefresh(false);
}

void AppCoordinator::screenConfigurationChanged() {
    std::vector<DisplayInfo> fresh = ScreenManager::displays(platform_.screens);
    std::unordered_set<std::string> freshIDs;
    for (const DisplayInfo& display : fresh)
        freshIDs.insert(display.id);
    const std::vector<DisplayInfo> old = displays.get();
    relocationAttempted_.clear();
    for (const ManagedWindow& window : windows.get()) {
        if (detached_.contains(window.id) || !window.display)
            continue;
        const auto gone = std::find_if(old.begin(), old.end(), [&](const DisplayInfo& display) {
            return display.id == *window.display;
        });
        if (gone == old.end() || freshIDs.contains(gone->id))
            continue;
        // Fractions of an area without extent would bring the window back as a 0 × 0 frame.
        if (gone->usable.width() <= 0 || gone->usable.height() <= 0)
            continue;
        detached_[window.id] =
            Detachment{gone->id, CoordinateConverter::normalize(window.frame, gone->usable)};
    }
    forgetCoveredDetachments(old, fresh);
    if (fresh != old)
        ++displayChanges_;
    displays = std::move(fresh);
    if (drag_)
        drag_->cancelPreview();
    resetStackHover();
    requestRefresh(true);
}

void AppCoordinator::forgetCoveredDetachments(const std::vector<DisplayInfo>& old,
                                              const std::vector<DisplayInfo>& fresh) {
    const auto connected = [&](const std::string& id) {
        return std::any_of(fresh.begin(), fresh.end(),
                           [&](const DisplayInfo& display) { return display.id == id; });
    };
    for (const DisplayInfo& display : old)
        if (!connected(display.id))
            goneDisplayBounds_.insert_or_assign(display.id, display.bounds);
    // A display whose whole place the displays show again was split, joined or renamed (perhaps in
    // steps, one monitor at a time): its windows are shown and tile where they are, not wait for it.
    std::erase_if(detached_, [&](const auto& entry) {
        const auto gone = goneDisplayBounds_.find(entry.second.display);
        return gone != goneDisplayBounds_.end() && !connected(gone->first) &&
               DisplayRecovery::covered(gone->second, fresh);
    });
    std::erase_if(goneDisplayBounds_, [&](const auto& gone) {
        return connected(gone.first) ||
               std::none_of(detached_.begin(), detached_.end(),
                            [&](const auto& entry) { return entry.second.display == gone.first; });
    });
}

} // namespace quillmar
