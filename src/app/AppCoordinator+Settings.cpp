/*
 * Passes the settings commands straight on: showing the window goes to the presentation part,
 * while export, import and reset go to the settings-file part.
 */
#include "app/AppCoordinator.hpp"

#include "app/CoordinatorSettingsFile.hpp"
#include "app/ProgramPresentation.hpp"

namespace quillmar {

void AppCoordinator::showSettings(std::optional<SettingsSection> section) {
    presentation_->showSettings(section);
}

void AppCoordinator::exportSettings() {
    settingsFile_->exportSettings();
}

void AppCoordinator::importSettings() {
    settingsFile_->importSettings();
}

void AppCoordinator::resetSettings() {
    settingsFile_->resetSettings();
}

} // namespace quillmar
