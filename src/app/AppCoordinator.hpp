#pragma once

// The one coordinator: the facade the views, the program and the tests talk to. It publishes the
// state they read (windows, displays, focus, preferences, the busy and trust flags) and owns the parts
// that hold the rest, each with the functions that change it: the placement queue, detachments, the
// refresh loop and what the automatic pass keeps, activation, groups and custom layouts, workspaces,
// shortcuts, presentation, permissions and the settings file. What is left here is where the parts meet
// (the observers start() installs, the automatic pass, the focused-window commands), defined in files by
// concern (AppCoordinator+Pipeline.cpp, +Observers.cpp, +FocusedCommands.cpp, …).
//
// Main loop only. Everything that outlives a call holds the coordinator or its parts weakly and checks
// after every resumption. Once stop() has run, nothing starts again: no refresh, focus query or placement.

#include "app/AppPorts.hpp"
#include "app/CoordinatorPorts.hpp"
#include "models/Detachment.hpp"
#include "models/PlacementRule.hpp"
#include "models/WindowAssignment.hpp"
#include "platform/Platform.hpp"
#include "runtime/Subscription.hpp"
#include "runtime/Task.hpp"
#include "runtime/WeakGuard.hpp"
#include "services/AccessibilityService.hpp"
#include "services/SettingsStore.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillmar {

class AutomaticPass;
class CoordinatorSettingsFile;
class CoordinatorShortcuts;
class CoordinatorWorkspaces;
class CustomLayoutCommands;
class Detachments;
class GroupCommands;
class PermissionWatch;
class PlacementQueue;
class ProgramPresentation;
class RefreshLoop;
struct RunningApps;
class WindowActivation;

class AppCoordinator final : public CoordinatorPorts {
public:
    using StackPlacement = quillmar::StackPlacement;

    using Detachment = quillmar::Detachment;

    // Loads and seeds the settings; starts nothing. `platform` must be complete.
    AppCoordinator(Platform platform, AppPorts ports);
    ~AppCoordinator() override;

    // The stored record with the defaults and built-in layouts that were never offered added, each
    // once, and collapsed built-in zones repaired.
    static Preferences seeded(Preferences loaded);

    // ---- Lifecycle ----

    void start();
    void stop();
    // The program's saves of the settings go to a thread of their own, so a large record never holds
    // up the loop; what is handed over is written before the coordinator ends.
    void writeSettingsInBackground() { store_.writeInBackground(); }
    // Returns once every change so far is saved; safe from any thread.
    void finishSavingSettings() { store_.flush(); }

    // ---- Permissions and the workspace ----

    void captureFrontApp();
    void screenConfigurationChanged();
    // "Enable Quillmar in …", localized once.
    const std::string& permissionMessage() const;
    // The platform it runs on; the settings window asks it for the permission prompts and pages.
    const Platform& platform() const { return platform_; }
    // This program's process; the settings window's sheets follow its activation.
    ProgramHost& program() { return ports_.program; }

    // ---- Refresh ----

    void updateFocus();
    // The running regular applications, in the workspace's order.
    std::vector<RunningApp> applications();

    // ---- What the coordinator keeps, for views and tests ----

    // The placement that runs, with the frames windows had before it.
    const PlacementQueue& placementQueue() const { return *placementQueue_; }
    // The windows that wait for their display to return.
    const Detachments& detachments() const { return *detachments_; }
    // The saved workspaces: the one to restore at start, and whether a restore runs.
    const CoordinatorWorkspaces& workspaces() const { return *workspaces_; }

    // A reflow asked for the next refresh; switching automatic tiling off clears it.
    bool forceReflow = false;
    // A shortcut is being recorded: no hot key is registered and "switcher" is ignored.
    bool recordingShortcut = false;

    // ---- Owned services and features ----

    AccessibilityService& ax() override { return ax_; }
    // Made on first use and kept.
    StackHoverMonitor& stackHover();
    WindowSwitcher& switcher();
    // None before start().
    DragMonitor* drag() { return drag_.get(); }

    // ---- Commands and queries ----

    void runShortcut(const std::string& action) override;
    void showSettings(std::optional<SettingsSection> section) override;
    void checkPermission() override;
    bool requireWindowControl();
    void requestRefresh(bool reflow) override;

    // A display's usable rectangle inset by the margin, keeping at least one point.
    Rect area(const DisplayInfo& display) const override;
    std::optional<DisplayInfo> activeDisplay() override;
    Tiling layout(const DisplayInfo& display) const override;
    std::vector<ManagedWindow> actionWindows() override;
    std::optional<RunningApp> identify(const RunningApplication& application) const override;

    void withFocused(std::function<void(const ManagedWindow&)> action);
    void snap(Snap position) override;
    void undo(bool original);
    void moveDisplay(int step);
    void setDefaultLayout(Tiling layout) override;
    void setDisplayLayout(std::optional<Tiling> layout, const DisplayInfo& display) override;

    void createGroup(const std::string& name) override;
    void selectGroup(const UUID& id) override;
    void activateGroup(const WindowGroup& group) override;
    void cycleGroup(int step);
    void arrange(bool cascade, std::optional<UUID> groupID) override;
    void unstack(std::function<void()> completion) override;
    void deleteGroup(const UUID& id) override;
    void toggleFloating(const ManagedWindow& window) override;

    void saveWorkspace(const std::string& name, bool selectedOnly) override;
    void restore(const Workspace& workspace) override;
    void duplicateWorkspace(const Workspace& workspace) override;
    void deleteWorkspace(const UUID& id) override;

    std::vector<ManagedWindow> customCandidates(const CustomLayout& layout) override;
    void applyCustom(const CustomLayout& layout) override;
    void setDragLayout(const UUID& layoutID, bool enabled) override;
    void deleteLayout(const UUID& id) override;

    void exportSettings() override;
    void importSettings() override;
    void resetSettings() override;
    void setLogin(bool enabled) override;

    std::vector<ShortcutAction> shortcutActions() const override;
    bool assignShortcut(const std::optional<Shortcut>& shortcut, const std::string& action) override;
    void setRecording(bool recording) override;
    void keyReachedRecorder() override;

    std::vector<RunningApp> applicationsWithoutWindows(const std::unordered_set<std::int32_t>& pids) override;
    void activate(const WindowID& id) override;
    void activateOtherSpaceWindow(std::int32_t pid, std::uint32_t windowID,
                                  const std::string& title) override;
    void activateApplication(std::int32_t pid) override;

    void place(PlacementBatch batch) override;

    // ---- Placement and tiling ----

    // The automatic pass over a discovery: publishes it, keeps the bookkeeping, and starts at most one
    // batch (the startup workspace, display recovery, or the rules and tiling). The refresh calls it;
    // tests hand it discoveries of their own.
    void process(std::vector<ManagedWindow> discovered, bool force);

    // The listed windows in the stable tiling order.
    std::vector<ManagedWindow> orderedWindows() const;
    // Whether the window takes part in automatic tiling; `floating` holds the windows the settings
    // mark as floating.
    bool canTile(const ManagedWindow& window, const std::unordered_set<WindowID>& floating) const;
    // Moves the active display (or the default) to the next or previous tiling layout.
    void cycleLayout(int step);
    // Switches automatic tiling; switching it on needs window control and retiles every display.
    void toggleTiling();
    // The refresh: whether one is scheduled or pending.
    const RefreshLoop& refreshLoop() const { return *refresh_; }
    // What the automatic pass keeps between discoveries.
    const AutomaticPass& automaticPass() const { return *pass_; }

protected:
    void preferencesChanged(const Preferences& old) override;

private:
    // Lifecycle.
    // Trust came back, or went: what needs it starts again, or stops and forgets its windows.
    void trustGained();
    void trustLost();
    void installObservers();
    void watch(WorkspaceEvent event, void (AppCoordinator::*handler)());
    void watchProgram(ProgramEvent event, void (AppCoordinator::*handler)());
    void applicationActivated();
    void refreshObserved();
    void becameActiveObserved();
    void resignedActiveObserved();
    // Empties the stack hover monitor's stacks, dismisses its preview and stops its watching.
    void resetStackHover();
    void disconnectLater();

    // Refresh.
    bool dragHeld();
    // The running applications with the hidden ones, from one reading of the workspace.
    RunningApps runningApplications();
    void process(std::vector<ManagedWindow> discovered, bool force,
                 const std::unordered_set<std::int32_t>& hiddenPids);

    // The automatic pass.
    void pruneBookkeeping(const std::unordered_set<WindowID>& retained,
                          const std::unordered_set<std::int32_t>& hiddenPids);
    void refreshGroups(const std::unordered_set<WindowID>& retaining);
    std::unordered_set<WindowID> floatingWindows() const;
    std::vector<FrameRequest>
    tilingRequests(const std::vector<const ManagedWindow*>& tileable,
                   const std::unordered_map<WindowID, PlacementRule>& rulePlaced) const;

    // The focused-window commands.
    std::optional<RunningApp> frontTarget();
    void snapWindow(const ManagedWindow& window, Snap position);
    void undoWindow(const ManagedWindow& window, bool original);
    void moveWindowToDisplay(const ManagedWindow& window, int step);
    // `expected`: act only when the focused window is this one.
    static Task<void> focusedAction(WeakGuard alive, AppCoordinator* self, RunningApp application,
                                    std::function<void(const ManagedWindow&)> action,
                                    std::optional<WindowID> expected);

    // Tiling commands.
    void tileOnce(const std::vector<DisplayInfo>& targets);
    std::optional<WindowAssignment> assignment(const ManagedWindow& window,
                                               const std::vector<ManagedWindow>& among) const;

    // Activation.
    std::optional<RunningApplication> runningApplication(std::int32_t pid);
    std::string text(std::string_view key) const { return ports_.localizer.text(key); }

    static Task<void> disconnectTask(WeakGuard alive, AppCoordinator* self);

    Platform platform_;
    AppPorts ports_;
    WorkspaceEvents& workspaceEvents_;
    ApplicationControl& applicationControl_;
    Pointer& pointer_;
    LoginItem& loginItem_;

    AccessibilityService ax_;
    SettingsStore store_;

    std::vector<Subscription> tokens_;
    bool stopped_ = false;

    // The parts that own their state.
    std::unique_ptr<CoordinatorSettingsFile> settingsFile_;
    std::unique_ptr<Detachments> detachments_;
    std::unique_ptr<PlacementQueue> placementQueue_;
    std::unique_ptr<WindowActivation> activation_;
    std::unique_ptr<GroupCommands> groupCommands_;
    std::unique_ptr<CustomLayoutCommands> customLayouts_;
    std::unique_ptr<AutomaticPass> pass_;
    std::unique_ptr<RefreshLoop> refresh_;
    std::unique_ptr<CoordinatorShortcuts> shortcuts_;
    std::unique_ptr<ProgramPresentation> presentation_;
    std::unique_ptr<PermissionWatch> permissions_;
    std::unique_ptr<CoordinatorWorkspaces> workspaces_;

    // After the services they use, so they go first.
    std::unique_ptr<DragMonitor> drag_;
    std::unique_ptr<StackHoverMonitor> stackHover_;
    std::unique_ptr<WindowSwitcher> switcher_;

    LifetimeGuard guard_; // last: expires first
};

} // namespace quillmar
