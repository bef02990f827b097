#include "app/AppCoordinator.hpp"

namespace quillmar {

// The group, workspace and custom layout commands come in later changes. Until then each answers as a
// command that cannot run: nothing happens, lists are empty and no window is placed.

void AppCoordinator::createGroup(const std::string&) {}
void AppCoordinator::selectGroup(const UUID&) {}
void AppCoordinator::activateGroup(const WindowGroup&) {}
void AppCoordinator::cycleGroup(int) {}
void AppCoordinator::arrange(bool, std::optional<UUID>) {}
void AppCoordinator::unstack(std::function<void()>) {}
void AppCoordinator::deleteGroup(const UUID&) {}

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

} // namespace quillmar
