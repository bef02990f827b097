#pragma once

// The window groups and their stacks: creating, selecting, activating, cycling and deleting groups,
// stacking or cascading windows into a group and putting them back where they stood, and keeping the
// live groups in step with the windows and the saved groups after every discovery. The groups themselves
// are the coordinator's published state; what a group keeps of its stacking (the frames its windows had
// before) travels in the group record.

#include "models/DisplayInfo.hpp"
#include "models/ManagedWindow.hpp"
#include "models/Preferences.hpp"
#include "models/Rect.hpp"
#include "models/UUID.hpp"
#include "models/WindowAssignment.hpp"
#include "models/WindowGroup.hpp"
#include "models/WindowID.hpp"
#include "platform/WindowList.hpp"
#include "runtime/Published.hpp"
#include "runtime/WeakGuard.hpp"
#include "services/PlacementBatch.hpp"

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace quillmar {

// What the group commands read, change and call of the coordinator.
struct GroupView {
    Published<std::vector<WindowGroup>>& groups;
    Published<std::optional<UUID>>& activeGroup;
    Published<std::unordered_set<WindowID>>& selection;
    const Published<std::vector<ManagedWindow>>& windows;
    const Published<std::optional<ManagedWindow>>& focused;
    const Published<bool>& trusted;
    const Published<bool>& busy;
    std::function<const Preferences&()> preferences;
    // One change of the preferences, with the coordinator's reaction to it.
    std::function<void(const std::function<void(Preferences&)>&)> updatePreferences;
    // The windows a command acts on: the selection, else the active display's.
    std::function<std::vector<ManagedWindow>()> actionWindows;
    // How a window is found again later; none for a window on a display that is gone.
    std::function<std::optional<WindowAssignment>(const ManagedWindow&, const std::vector<ManagedWindow>&)>
        assignment;
    std::function<std::optional<DisplayInfo>()> activeDisplay;
    // The listed windows in the stable tiling order.
    std::function<std::vector<ManagedWindow>()> orderedWindows;
    // A display's usable rectangle inset by the margin.
    std::function<Rect(const DisplayInfo&)> area;
    std::function<void(PlacementBatch)> place;
    std::function<void(const WindowID&)> activate;
    // A window put back where it stood before its stack: its display change is no reason to retile.
    std::function<void(const WindowID&)> keepDisplay;
};

class GroupCommands {
public:
    GroupCommands(WindowList& windowList, GroupView view);

    void createGroup(const std::string& name);
    void selectGroup(const UUID& id);
    void activateGroup(const WindowGroup& group);
    void cycleGroup(int step);
    // Restores the group's windows first when it is stacked.
    void deleteGroup(const UUID& id);
    // Stacks or cascades the named group's windows, or the action windows as a new group.
    void arrange(bool cascade, std::optional<UUID> groupID);
    // Puts the active group's windows back where they stood before it was stacked.
    void unstack(std::function<void()> completion);

    // Keeps only the members among `retaining`, drops emptied unnamed groups, and adds the windows that
    // match a saved group.
    void refresh(const std::unordered_set<WindowID>& retaining);

    // Nothing is arranged or put back once stopped.
    void stop() { stopped_ = true; }

private:
    std::optional<WindowGroup> group(const UUID& id) const;
    void removeGroup(const UUID& id);
    const Preferences& preferences() const { return view_.preferences(); }

    WindowList& windowList_;
    GroupView view_;
    bool stopped_ = false;

    LifetimeGuard guard_; // last: expires first
};

} // namespace quillmar
