#pragma once

// What the status menu and the settings window read and call of the coordinator: its published state,
// the flags they set, and the commands they offer. The coordinator implements it; the views' tests use
// a recording fake.
//
// Everything runs on the main loop. Commands that need the accessibility service start their own
// tasks and return at once. Published values notify on every assignment; a write through one of them
// only stores and notifies, whatever else it implies is the writer's business. `preferences` is
// different: every change runs the coordinator's reaction to it exactly once, so it is only written
// through setPreferences or updatePreferences.

#include "models/CustomLayout.hpp"
#include "models/DisplayInfo.hpp"
#include "models/ManagedWindow.hpp"
#include "models/Preferences.hpp"
#include "models/RunningApp.hpp"
#include "models/SettingsSection.hpp"
#include "models/Shortcut.hpp"
#include "models/ShortcutAction.hpp"
#include "models/Snap.hpp"
#include "models/Tiling.hpp"
#include "models/UUID.hpp"
#include "models/WindowGroup.hpp"
#include "models/WindowID.hpp"
#include "models/Workspace.hpp"
#include "platform/KeyboardGrab.hpp"
#include "platform/LoginItem.hpp"
#include "platform/RunningApplication.hpp"
#include "runtime/OwnedCallback.hpp"
#include "runtime/Published.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace quillmar {

class CoordinatorViewPort {
public:
    CoordinatorViewPort() = default;
    CoordinatorViewPort(const CoordinatorViewPort&) = delete;
    CoordinatorViewPort& operator=(const CoordinatorViewPort&) = delete;
    virtual ~CoordinatorViewPort() = default;

    // ---- Published state ----

    const Preferences& preferences() const { return preferences_.get(); }
    // Stores the record, notifies, then reacts to what changed against the record it replaced.
    void setPreferences(Preferences value) {
        Preferences old = preferences_.get();
        preferences_.set(std::move(value));
        preferencesChanged(old);
    }
    // One field or several, as one change.
    void updatePreferences(const std::function<void(Preferences&)>& edit) {
        Preferences value = preferences_.get();
        edit(value);
        setPreferences(std::move(value));
    }
    Subscription observePreferences(std::function<void(const Preferences&)> fn) {
        return preferences_.subscribe(std::move(fn));
    }

    // Accessibility trust as last read.
    Published<bool> trusted{false};
    // The screen-capture permission as last read.
    Published<bool> screenCaptureGranted{false};
    // The last discovery in the stable window order, with frames and displays kept up to date by
    // placements; empty without trust.
    Published<std::vector<ManagedWindow>> windows;
    // The focused window of the remembered frontmost application.
    Published<std::optional<ManagedWindow>> focused;
    // Ordered by left edge, then top edge.
    Published<std::vector<DisplayInfo>> displays;
    Published<bool> automatic{false};
    // A placement batch or a workspace restore runs.
    Published<bool> busy{false};
    // By action identifier: why its hot key could not be registered.
    Published<std::map<std::string, std::string>> shortcutErrors;
    Published<std::vector<WindowGroup>> groups;
    Published<std::optional<UUID>> activeGroup;
    Published<LoginItemStatus> loginStatus{LoginItemStatus::notRegistered};
    // The last status text for the user, localized; empty when there is none.
    Published<std::string> message;
    // Why the latest change is not saved, with the file and what to do, localized; empty once a change
    // is saved. Not a status: no later one replaces it and nothing dismisses it, since changes are lost
    // for as long as it holds.
    Published<std::string> savingNotice;
    Published<std::unordered_set<WindowID>> selection;
    Published<SettingsSection> settingsSection{SettingsSection::general};

    // While a shortcut is being recorded, every key press, taken from the whole keyboard so that the
    // combinations other programs bind reach the recorder too; the recorder owns it while it records.
    OwnedCallback<const KeyPress&> recordedKeys;

    // ---- Plain fields ----

    // While set, the settings window stays open when this program resigns active.
    bool keepSettingsOpen = false;
    // The shortcut recorder's own window, by the window system's id, set by the recorder before it
    // starts recording: the keyboard is held for that window, never beyond its leaving the screen.
    std::uint64_t recorderWindow = KeyboardGrab::wholeScreen;
    // The last frontmost regular application other than this one.
    std::optional<RunningApp> externalApp;

    // ---- Commands and queries ----

    virtual void runShortcut(const std::string& action) = 0;
    virtual void showSettings(std::optional<SettingsSection> section) = 0;
    virtual void checkPermission() = 0;

    virtual std::optional<DisplayInfo> activeDisplay() = 0;
    virtual Tiling layout(const DisplayInfo& display) const = 0;
    virtual std::vector<ManagedWindow> actionWindows() = 0;
    // This program's own process, a terminated one and one without a bundle identifier give none.
    virtual std::optional<RunningApp> identify(const RunningApplication& application) const = 0;

    virtual void snap(Snap position) = 0;
    virtual void setDefaultLayout(Tiling layout) = 0;
    virtual void setDisplayLayout(std::optional<Tiling> layout, const DisplayInfo& display) = 0;

    virtual void createGroup(const std::string& name) = 0;
    virtual void selectGroup(const UUID& id) = 0;
    virtual void activateGroup(const WindowGroup& group) = 0;
    virtual void arrange(bool cascade, std::optional<UUID> groupID) = 0;
    virtual void unstack(std::function<void()> completion) = 0;
    virtual void deleteGroup(const UUID& id) = 0;
    virtual void toggleFloating(const ManagedWindow& window) = 0;

    virtual void saveWorkspace(const std::string& name, bool selectedOnly) = 0;
    virtual void restore(const Workspace& workspace) = 0;
    virtual void duplicateWorkspace(const Workspace& workspace) = 0;
    virtual void deleteWorkspace(const UUID& id) = 0;

    virtual std::vector<ManagedWindow> customCandidates(const CustomLayout& layout) = 0;
    virtual void applyCustom(const CustomLayout& layout) = 0;
    // The stored layout with that id.
    virtual void setDragLayout(const UUID& layoutID, bool enabled) = 0;
    virtual void deleteLayout(const UUID& id) = 0;

    virtual void exportSettings() = 0;
    virtual void importSettings() = 0;
    virtual void resetSettings() = 0;
    virtual void setLogin(bool enabled) = 0;

    virtual std::vector<ShortcutAction> shortcutActions() const = 0;
    virtual bool assignShortcut(const std::optional<Shortcut>& shortcut, const std::string& action) = 0;
    // While recording, the hot keys are off and the keyboard is held: its presses go to `recordedKeys`.
    virtual void setRecording(bool recording) = 0;
    // A key press reached the recorder's own window: the keyboard is held again when it was not.
    virtual void keyReachedRecorder() = 0;

    // The running regular applications whose pid is not in `pids`, in application order.
    virtual std::vector<RunningApp>
    applicationsWithoutWindows(const std::unordered_set<std::int32_t>& pids) = 0;

protected:
    // Runs after every change of the preferences, with the record it replaced.
    virtual void preferencesChanged(const Preferences& old) = 0;
    // The first record, before anyone observes: it runs no reaction and saves nothing.
    void seedPreferences(Preferences value) { preferences_.set(std::move(value)); }

private:
    Published<Preferences> preferences_;
};

} // namespace quillmar
