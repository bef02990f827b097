/*
 * Builds the coordinator's parts, wires them together, and starts and stops them. Each view handed
 * to a part carries references to published state or lambdas that lead back into the coordinator,
 * so a result in one part can reach another through here. The constructor loads the settings,
 * which the workspaces part needs at once; start() then brings up the menu, monitors, shortcuts,
 * observers and loops. stop() shuts them down and leaves the accessibility disconnect to a task on
 * the loop.
 */
#include "app/AppCoordinator.hpp"

#include "app/AutomaticPass.hpp"
#include "app/CoordinatorSettingsFile.hpp"
#include "app/CoordinatorShortcuts.hpp"
#include "app/CoordinatorWorkspaces.hpp"
#include "app/CustomLayoutCommands.hpp"
#include "app/Detachments.hpp"
#include "app/GroupCommands.hpp"
#include "app/PermissionWatch.hpp"
#include "app/PlacementQueue.hpp"
#include "app/ProgramPresentation.hpp"
#include "app/RefreshLoop.hpp"
#include "app/WindowActivation.hpp"

#include "services/ScreenManager.hpp"

#include <cassert>
#include <chrono>

namespace quillmar {

namespace {} // namespace

// Members are initialized in the order the header declares them, so ax_ and store_ exist before
// the parts that take them, and detachments_ before the placement queue. The lambdas may name
// parts made later, such as pass_ or presentation_, because they read the member only when called;
// a part must therefore not call them from its constructor. ports is moved into ports_ early, so
// the later initializers have to read ports_.
AppCoordinator::AppCoordinator(Platform platform, AppPorts ports)
    : platform_(platform), ports_(std::move(ports)), workspaceEvents_(*platform.workspaceEvents),
      applicationControl_(*platform.applications), pointer_(*platform.pointer),
      loginItem_(*platform.loginItem), ax_(platform.accessibility, platform.log),
      store_(platform.defaults, platform.log),
      settingsFile_(std::make_unique<CoordinatorSettingsFile>(
          platform.loop, ports_.dialogs, *platform.files, store_, ports_.localizer,
          SettingsFileView{[this]() -> const Preferences& { return preferences(); },
                           [this](Preferences value) { setPreferences(std::move(value)); }, message,
                           savingNotice})),
      detachments_(std::make_unique<Detachments>()),
      placementQueue_(std::make_unique<PlacementQueue>(
          platform.loop, ax_, *detachments_, ports_.localizer,
          PlacementQueueView{
              .trusted = trusted,
              .automatic = automatic,
              .busy = busy,
              .displays = displays,
              .windows = windows,
              .focused = focused,
              .message = message,
              .preferences = [this]() -> const Preferences& { return preferences(); },
              .dragHeld = [this] { return dragHeld(); },
              .requestRefresh = [this](bool reflow) { requestRefresh(reflow); },
              .starting = [this] { stackHover().dismiss(); },
              .placed =
                  [this](const std::vector<FrameResult>& results, const std::vector<StackPlacement>& stacks) {
                      // Goes through stackHover(), which makes the monitor if there is none yet,
                      // so a placement can be what first builds it.
                      stackHover().placed(results, stacks);
                  },
              .ruleApplied = [this](const WindowID& id,
                                    const PlacementRule& rule) { pass_->ruleApplied(id, rule); },
              .adopted = [this](const WindowID& id) { pass_->suppressDisplayChange(id); },
          })),
      activation_(std::make_unique<WindowActivation>(
          platform, ax_, ports_.program, ports_.localizer,
          ActivationView{windows, displays, message, [this] { return applications(); },
                         [this] { updateFocus(); }, [this](bool reflow) { requestRefresh(reflow); },
                         [this] { stackHover().schedulePromotion(); }})),
      groupCommands_(std::make_unique<GroupCommands>(
          platform.windowList,
          GroupView{groups, activeGroup, selection, windows, focused, trusted, busy,
                    [this]() -> const Preferences& { return preferences(); },
                    [this](const std::function<void(Preferences&)>& edit) { updatePreferences(edit); },
                    [this] { return actionWindows(); },
                    [this](const ManagedWindow& window, const std::vector<ManagedWindow>& among) {
                        return assignment(window, among);
                    },
                    [this] { return activeDisplay(); }, [this] { return orderedWindows(); },
                    [this](const DisplayInfo& display) { return area(display); },
                    [this](PlacementBatch batch) { place(std::move(batch)); },
                    [this](const WindowID& id) { activate(id); },
                    [this](const WindowID& id) { pass_->suppressDisplayChange(id); }})),
      customLayouts_(std::make_unique<CustomLayoutCommands>(
          platform.windowList,
          CustomLayoutView{displays, selection, focused,
                           [this]() -> const Preferences& { return preferences(); },
                           [this](const std::function<void(Preferences&)>& edit) { updatePreferences(edit); },
                           [this] { return actionWindows(); }, [this] { return activeDisplay(); },
                           [this] { return orderedWindows(); },
                           [this](PlacementBatch batch) { place(std::move(batch)); }})),
      pass_(std::make_unique<AutomaticPass>()),
      refresh_(std::make_unique<RefreshLoop>(
          platform.loop, ax_,
          RefreshView{trusted, displays, externalApp, focused, forceReflow,
                      [this] { return busy.get() || dragHeld(); }, [this] { return runningApplications(); },
                      [this](std::vector<ManagedWindow> discovered, bool force,
                             const std::unordered_set<std::int32_t>& hiddenPids) {
                          // Picks the private overload: the refresh also passes the processes that
                          // are hidden, which the public one has no parameter for.
                          process(std::move(discovered), force, hiddenPids);
                      }})),
      shortcuts_(std::make_unique<CoordinatorShortcuts>(
          platform.loop, platform.hotKeys, *platform.keyboardGrab, platform.log, ports_.localizer,
          ShortcutsView{[this]() -> const Preferences& { return preferences(); },
                        [this](const std::function<void(Preferences&)>& edit) { updatePreferences(edit); },
                        message, shortcutErrors, recordingShortcut, recordedKeys, recorderWindow,
                        [this] { presentation_->applyPresentation(); }})),
      presentation_(std::make_unique<ProgramPresentation>(
          ports_.program, ports_.settings, platform.log,
          PresentationView{[this]() -> const Preferences& { return preferences(); }, shortcutErrors, trusted,
                           settingsSection, keepSettingsOpen,
                           [this] { ports_.settings.build(*this, SettingsWindowSpec{}); },
                           [this] { shortcuts_->setRecording(false); }})),
      permissions_(std::make_unique<PermissionWatch>(
          platform.loop, platform.accessibility, *platform.permissions, ports_.localizer,
          PermissionView{trusted, screenCaptureGranted, message, [this] { trustGained(); },
                         [this] { trustLost(); },
                         [this](SettingsSection section) { showSettings(section); }})) {
    // Checked in debug builds only; with NDEBUG defined the condition is not evaluated.
    assert(platform.complete() && "the coordinator needs every platform interface");
    screenCaptureGranted = platform.permissions->screenCaptureGranted();
    loginStatus = loginItem_.status();
    message = text("");
    // The stored record is completed by seeded() before it becomes current, because the lines
    // below already read startTiling, restoreAtLaunch and defaultWorkspace from it.
    seedPreferences(seeded(store_.load()));
    automatic = preferences().startTiling;
    // Made once the record is seeded: the workspace to restore at start comes from it.
    workspaces_ = std::make_unique<CoordinatorWorkspaces>(
        platform.loop, ax_, platform.workspace, *platform.installedApplications, ports_.localizer,
        WorkspacesView{[this]() -> const Preferences& { return preferences(); },
                       [this](const std::function<void(Preferences&)>& edit) { updatePreferences(edit); },
                       message, busy, automatic, forceReflow, trusted, displays, selection,
                       [this] { return applications(); },
                       [this](const ManagedWindow& window, const std::vector<ManagedWindow>& among) {
                           return assignment(window, among);
                       },
                       [this](const WindowID& id, const std::optional<PlacementRule>& rule) {
                           // One callback carries both cases: a rule that now applies to the
                           // window, or nullopt when its rule is withdrawn. The automatic pass is
                           // told either way, so its notes agree with what the workspace did.
                           if (rule)
                               pass_->ruleApplied(id, *rule);
                           else
                               pass_->ruleWithdrawn(id);
                       },
                       [this](bool reflow) { requestRefresh(reflow); },
                       [this](PlacementBatch batch) { place(std::move(batch)); },
                       [this](Task<void> task) { placementQueue_->hold(std::move(task)); },
                       [this] { placementQueue_->release(); }},
        preferences().restoreAtLaunch ? preferences().defaultWorkspace : std::nullopt);
}

// Out of line: the parts are incomplete types in the header.
AppCoordinator::~AppCoordinator() = default;

// The monitor is kept once made, so the reference stays good for as long as the coordinator lives.
// Code that only wants to clear an existing monitor must test stackHover_ instead, as
// resetStackHover does, since calling this would create one.
StackHoverMonitor& AppCoordinator::stackHover() {
    if (!stackHover_)
        stackHover_ = ports_.features.makeStackHoverMonitor(*this);
    return *stackHover_;
}

WindowSwitcher& AppCoordinator::switcher() {
    if (!switcher_)
        switcher_ = ports_.features.makeWindowSwitcher(*this);
    return *switcher_;
}

// Calls for a coordinator that has not been stopped: stopped_ is not cleared here, so commands
// that test it would go on refusing.
void AppCoordinator::start() {
    presentation_->start(ports_.makeStatusMenu(*this));
    // Read before the drag monitor, observers and refresh loop exist, so that whatever they set
    // off finds the list of displays filled.
    displays = ScreenManager::displays(platform_.screens);
    drag_ = ports_.features.makeDragMonitor(*this);
    // A hot key may arrive after the coordinator is gone, so the guard is tested before this is
    // used.
    shortcuts_->start([alive = guard_.weak(), this](const std::string& action) {
        if (alive)
            runShortcut(action);
    });
    presentation_->offerWayToSettings();
    // The observers go in before the refresh loop starts, so a change that happens around the
    // first refresh is still noticed.
    installObservers();
    refresh_->start();
    permissions_->start();
    // Noted before the settings window can open below, since showing it may bring this program to
    // the front in place of the application the user was in.
    captureFrontApp();
    // Has to come before the test of trusted, which would otherwise go by an older answer.
    checkPermission();
    if (!trusted.get())
        showSettings(SettingsSection::general);
}

void AppCoordinator::stop() {
    // First, so that nothing the steps below set off can start work again.
    stopped_ = true;
    groupCommands_->stop();
    permissions_->stop();
    workspaces_->stop();
    // Ends the subscriptions before the refresh loop and the placement queue stop, so that no
    // event asks them for work while they close down.
    tokens_.clear();
    refresh_->stop();
    placementQueue_->stop();
    shortcuts_->stop();
    // Made in start(), so it is null when stop() runs without one.
    if (drag_)
        drag_->stop();
    // Comes after the placement queue has stopped, because the queue's callbacks go through
    // stackHover() and could fill the monitor again or make a new one.
    resetStackHover();
    presentation_->stop();
    // Last, because the placement queue, the refresh loop and other parts share ax_ and may need
    // it until they have stopped.
    disconnectLater();
}

void AppCoordinator::resetStackHover() {
    // A monitor never made watches nothing: making it only to reset it would build its panel for nothing.
    if (!stackHover_)
        return;
    // The groups go first, so that updateMonitoring finds nothing left to watch.
    stackHover_->clearGroups();
    stackHover_->dismiss();
    stackHover_->updateMonitoring();
}

void AppCoordinator::disconnectLater() {
    // stop() does not wait for the disconnect. The task takes a weak guard because the coordinator
    // may be destroyed before the loop gets to it.
    spawn(platform_.loop, disconnectTask(guard_.weak(), this));
}

// Static, with the guard and the pointer as parameters, so that both are copied into the
// coroutine's own frame and the guard can be read even when the coordinator is gone.
Task<void> AppCoordinator::disconnectTask(WeakGuard alive, AppCoordinator* self) {
    if (!alive)
        co_return;
    // Nothing here uses self after the await, so the guard needs no second test.
    co_await self->ax_.disconnect();
}

void AppCoordinator::place(PlacementBatch batch) {
    // Batches from groups, custom layouts, workspaces and the stacking and tiling commands all
    // come through here, so they meet in one queue. The batch is moved because it owns its
    // requests and callbacks.
    placementQueue_->place(std::move(batch));
}

} // namespace quillmar
