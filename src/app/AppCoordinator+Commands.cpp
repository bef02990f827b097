#include "app/AppCoordinator.hpp"

#include "layouts/Geometry.hpp"

#include <algorithm>

namespace quillmar {

// The window, tiling, layout, group and workspace commands and the placement queue come in later
// changes. Until then each answers as a command that cannot run: nothing happens, lists are empty
// and no window is placed.

Rect AppCoordinator::area(const DisplayInfo& display) const {
    return Geometry::inset(display.usable, preferences().margin);
}

std::optional<DisplayInfo> AppCoordinator::activeDisplay() {
    return std::nullopt;
}

Tiling AppCoordinator::layout(const DisplayInfo& display) const {
    const auto& perDisplay = preferences().displayLayouts;
    const auto found = perDisplay.find(display.id);
    return found == perDisplay.end() ? preferences().layout : found->second;
}

std::vector<ManagedWindow> AppCoordinator::actionWindows() {
    return {};
}

void AppCoordinator::withFocused(std::function<void(const ManagedWindow&)>) {}
void AppCoordinator::snap(Snap) {}
void AppCoordinator::undo(bool) {}
void AppCoordinator::moveDisplay(int) {}
void AppCoordinator::setDefaultLayout(Tiling) {}
void AppCoordinator::setDisplayLayout(std::optional<Tiling>, const DisplayInfo&) {}
void AppCoordinator::cycleLayout(int) {}

void AppCoordinator::createGroup(const std::string&) {}
void AppCoordinator::selectGroup(const UUID&) {}
void AppCoordinator::activateGroup(const WindowGroup&) {}
void AppCoordinator::cycleGroup(int) {}
void AppCoordinator::arrange(bool, std::optional<UUID>) {}
void AppCoordinator::unstack(std::function<void()>) {}
void AppCoordinator::deleteGroup(const UUID&) {}
void AppCoordinator::toggleFloating(const ManagedWindow&) {}

void AppCoordinator::saveWorkspace(const std::string&, bool) {}
void AppCoordinator::restore(const Workspace&) {}
void AppCoordinator::duplicateWorkspace(const Workspace&) {}
void AppCoordinator::deleteWorkspace(const UUID&) {}

std::vector<ManagedWindow> AppCoordinator::customCandidates(const CustomLayout&) {
    return {};
}
void AppCoordinator::applyCustom(const CustomLayout&) {}
void AppCoordinator::setDragLayout(const UUID&, bool) {}
void AppCoordinator::deleteLayout(const UUID&) {}

void AppCoordinator::place(PlacementBatch) {}

} // namespace quillmar
