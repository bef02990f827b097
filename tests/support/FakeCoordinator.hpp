#pragma once

// A coordinator for the tests of the interactive features and the views: real published state, a real
// accessibility service over a simulated platform, and commands that only record that they were called
// (with the placement batches kept whole), so a feature's or a view's decisions can be checked without
// the coordinator's own behaviour in the way.

#include "app/CoordinatorPorts.hpp"
#include "platform/sim/SimPlatform.hpp"
#include "services/AccessibilityService.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmar::testing {

class FakeCoordinator final : public CoordinatorPorts {
public:
    explicit FakeCoordinator(SimPlatform& sim) : platform_(sim.bundle()), ax_(platform_) {}

    // What was called, one line per call ("snap", "requestRefresh(false)", "activate", …).
    std::vector<std::string> calls;
    std::vector<PlacementBatch> batches;
    // The arguments of the activations, in call order.
    struct OtherSpaceActivation {
        std::int32_t pid = 0;
        std::uint32_t windowID = 0;
        std::string title;

        friend bool operator==(const OtherSpaceActivation&, const OtherSpaceActivation&) = default;
    };
    std::vector<WindowID> activatedWindows;
    std::vector<OtherSpaceActivation> otherSpaceActivations;
    std::vector<std::int32_t> activatedApplications;
    // The arguments of the group, workspace and layout commands, in call order: names given, ids of the
    // groups, workspaces and layouts acted on, the workspace records handed over and the windows toggled.
    std::vector<std::string> names;
    std::vector<UUID> ids;
    std::vector<Workspace> workspaces;
    std::vector<WindowID> floatingToggles;
    // Answers of the queries.
    std::optional<DisplayInfo> active;
    std::vector<ManagedWindow> actionList;
    std::vector<RunningApp> withoutWindows;
    // What customCandidates() answers for every layout.
    std::vector<ManagedWindow> candidates;
    // When set, place() also runs the batch's completion at once, as a finished batch would.
    bool completeBatches = false;
    // When set, identify() answers through it; otherwise it answers none.
    std::function<std::optional<RunningApp>(const RunningApplication&)> identifyApplication;
    AccessibilityService& ax() override { return ax_; }

    void runShortcut(const std::string& action) override { calls.push_back("runShortcut(" + action + ")"); }
    void showSettings(std::optional<SettingsSection>) override { calls.push_back("showSettings"); }
    void checkPermission() override { calls.push_back("checkPermission"); }
    void requestRefresh(bool reflow) override {
        calls.push_back(std::string("requestRefresh(") + (reflow ? "true" : "false") + ")");
    }

    Rect area(const DisplayInfo& display) const override { return display.usable; }
    std::optional<DisplayInfo> activeDisplay() override { return active; }
    Tiling layout(const DisplayInfo&) const override { return preferences().layout; }
    std::vector<ManagedWindow> actionWindows() override { return actionList; }
    std::optional<RunningApp> identify(const RunningApplication& application) const override {
        return identifyApplication ? identifyApplication(application) : std::nullopt;
    }

    void snap(Snap) override { calls.push_back("snap"); }
    void setDefaultLayout(Tiling) override { calls.push_back("setDefaultLayout"); }
    void setDisplayLayout(std::optional<Tiling>, const DisplayInfo&) override {
        calls.push_back("setDisplayLayout");
    }

    void createGroup(const std::string& name) override {
        calls.push_back("createGroup");
        names.push_back(name);
    }
    void selectGroup(const UUID& id) override {
        calls.push_back("selectGroup");
        ids.push_back(id);
    }
    void activateGroup(const WindowGroup& group) override {
        calls.push_back("activateGroup");
        ids.push_back(group.id);
    }
    void arrange(bool cascade, std::optional<UUID> groupID) override {
        calls.push_back(cascade ? "arrange(cascade)" : "arrange(stack)");
        if (groupID)
            ids.push_back(*groupID);
    }
    void unstack(std::function<void()>) override { calls.push_back("unstack"); }
    void deleteGroup(const UUID& id) override {
        calls.push_back("deleteGroup");
        ids.push_back(id);
    }
    void toggleFloating(const ManagedWindow& window) override {
        calls.push_back("toggleFloating");
        floatingToggles.push_back(window.id);
    }

    void saveWorkspace(const std::string& name, bool selectedOnly) override {
        calls.push_back(selectedOnly ? "saveWorkspace(selected)" : "saveWorkspace");
        names.push_back(name);
    }
    void restore(const Workspace& workspace) override {
        calls.push_back("restore");
        workspaces.push_back(workspace);
    }
    void duplicateWorkspace(const Workspace& workspace) override {
        calls.push_back("duplicateWorkspace");
        workspaces.push_back(workspace);
    }
    void deleteWorkspace(const UUID& id) override {
        calls.push_back("deleteWorkspace");
        ids.push_back(id);
    }

    std::vector<ManagedWindow> customCandidates(const CustomLayout&) override { return candidates; }
    void applyCustom(const CustomLayout& layout) override {
        calls.push_back("applyCustom");
        ids.push_back(layout.id);
    }
    void setDragLayout(const UUID& layoutID, bool enabled) override {
        calls.push_back(enabled ? "setDragLayout(true)" : "setDragLayout(false)");
        ids.push_back(layoutID);
    }
    void deleteLayout(const UUID& id) override {
        calls.push_back("deleteLayout");
        ids.push_back(id);
    }

    void exportSettings() override { calls.push_back("exportSettings"); }
    void importSettings() override { calls.push_back("importSettings"); }
    void resetSettings() override { calls.push_back("resetSettings"); }
    void setLogin(bool) override { calls.push_back("setLogin"); }

    std::vector<ShortcutAction> shortcutActions() const override { return {}; }
    bool assignShortcut(const std::optional<Shortcut>&, const std::string&) override {
        calls.push_back("assignShortcut");
        return true;
    }
    void setRecording(bool) override { calls.push_back("setRecording"); }
    void keyReachedRecorder() override { calls.push_back("keyReachedRecorder"); }

    std::vector<RunningApp> applicationsWithoutWindows(const std::unordered_set<std::int32_t>&) override {
        return withoutWindows;
    }
    void activate(const WindowID& id) override {
        calls.push_back("activate");
        activatedWindows.push_back(id);
    }
    void activateOtherSpaceWindow(std::int32_t pid, std::uint32_t windowID,
                                  const std::string& title) override {
        calls.push_back("activateOtherSpaceWindow");
        otherSpaceActivations.push_back(OtherSpaceActivation{pid, windowID, title});
    }
    void activateApplication(std::int32_t pid) override {
        calls.push_back("activateApplication");
        activatedApplications.push_back(pid);
    }

    // Keeps the batch; refuses as the real queue does without trust, while busy or when empty.
    void place(PlacementBatch batch) override {
        calls.push_back("place");
        if (!trusted.get() || busy.get() || batch.requests.empty())
            return;
        batches.push_back(batch);
        if (completeBatches && batch.completion)
            batch.completion();
    }

    // Seeds the preferences without running any reaction.
    void seed(Preferences value) { seedPreferences(std::move(value)); }

protected:
    void preferencesChanged(const Preferences&) override { calls.push_back("preferencesChanged"); }

private:
    Platform platform_;
    AccessibilityService ax_;
};

} // namespace quillmar::testing
