#pragma once

// The custom zone layouts' commands: which windows a layout would take, applying it (windows that share
// a zone become a stack), choosing the one layout per display that drag-to-snap uses, and deleting a
// layout with its shortcut. The layouts themselves are stored in the preferences.

#include "models/CustomLayout.hpp"
#include "models/DisplayInfo.hpp"
#include "models/ManagedWindow.hpp"
#include "models/Preferences.hpp"
#include "models/UUID.hpp"
#include "models/WindowID.hpp"
#include "platform/WindowList.hpp"
#include "runtime/Published.hpp"
#include "services/PlacementBatch.hpp"

#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

namespace quillmar {

// What the custom layout commands read and call of the coordinator.
struct CustomLayoutView {
    const Published<std::vector<DisplayInfo>>& displays;
    const Published<std::unordered_set<WindowID>>& selection;
    const Published<std::optional<ManagedWindow>>& focused;
    std::function<const Preferences&()> preferences;
    // One change of the preferences, with the coordinator's reaction to it.
    std::function<void(const std::function<void(Preferences&)>&)> updatePreferences;
    // The windows a command acts on: the selection, else the active display's.
    std::function<std::vector<ManagedWindow>()> actionWindows;
    std::function<std::optional<DisplayInfo>()> activeDisplay;
    // The listed windows in the stable tiling order.
    std::function<std::vector<ManagedWindow>()> orderedWindows;
    std::function<void(PlacementBatch)> place;
};

class CustomLayoutCommands {
public:
    CustomLayoutCommands(WindowList& windowList, CustomLayoutView view);

    // The selected windows, else the eligible windows on the layout's display.
    std::vector<ManagedWindow> customCandidates(const CustomLayout& layout);
    void applyCustom(const CustomLayout& layout);
    // The stored layout with that id becomes (or stops being) its display's drag layout.
    void setDragLayout(const UUID& layoutID, bool enabled);
    void deleteLayout(const UUID& id);

private:
    // The layout's own display when it is connected, else the active one.
    std::optional<DisplayInfo> targetDisplay(const CustomLayout& layout);

    WindowList& windowList_;
    CustomLayoutView view_;
};

} // namespace quillmar
