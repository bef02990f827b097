/*
 * Forwards the group commands to groupCommands_ and decides nothing itself; the refresh pass in
 * process() enters here too, through refreshGroups().
 */
#include "app/AppCoordinator.hpp"

#include "app/GroupCommands.hpp"

namespace quillmar {

// process() passes the ids of its stable order and reads the groups right after this returns, to
// clear an active group that is no longer listed, so the refresh has to be finished by then.
void AppCoordinator::refreshGroups(const std::unordered_set<WindowID>& retaining) {
    groupCommands_->refresh(retaining);
}

void AppCoordinator::createGroup(const std::string& name) {
    groupCommands_->createGroup(name);
}

void AppCoordinator::selectGroup(const UUID& id) {
    groupCommands_->selectGroup(id);
}

void AppCoordinator::activateGroup(const WindowGroup& group) {
    groupCommands_->activateGroup(group);
}

void AppCoordinator::cycleGroup(int step) {
    groupCommands_->cycleGroup(step);
}

void AppCoordinator::deleteGroup(const UUID& id) {
    groupCommands_->deleteGroup(id);
}

void AppCoordinator::arrange(bool cascade, std::optional<UUID> groupID) {
    groupCommands_->arrange(cascade, groupID);
}

void AppCoordinator::unstack(std::function<void()> completion) {
    groupCommands_->unstack(std::move(completion));
}

} // namespace quillmar
