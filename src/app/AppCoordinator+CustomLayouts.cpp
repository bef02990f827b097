/*
 * Hands the custom layout calls to customLayouts_ with their arguments unchanged and keeps no
 * state here, so a change in how layouts behave belongs in that object.
 */
#include "app/AppCoordinator.hpp"

#include "app/CustomLayoutCommands.hpp"

namespace quillmar {

std::vector<ManagedWindow> AppCoordinator::customCandidates(const CustomLayout& layout) {
    return customLayouts_->customCandidates(layout);
}

void AppCoordinator::applyCustom(const CustomLayout& layout) {
    customLayouts_->applyCustom(layout);
}

void AppCoordinator::setDragLayout(const UUID& layoutID, bool enabled) {
    customLayouts_->setDragLayout(layoutID, enabled);
}

void AppCoordinator::deleteLayout(const UUID& id) {
    customLayouts_->deleteLayout(id);
}

} // namespace quillmar
