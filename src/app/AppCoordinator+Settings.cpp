#include "app/AppCoordinator.hpp"

#include "app/CoordinatorSettingsFile.hpp"
#include "app/CoordinatorShortcuts.hpp"

namespace quillmar {

void AppCoordinator::showSettings(std::optional<SettingsSection> section) {
    if (section)
        settingsSection = *section;
    if (!settingsBuilt_) {
        ports_.settings.build(*this, SettingsWindowSpec{});
        const WeakGuard alive = guard_.weak();
        settingsObservers_.push_back(ports_.settings.onWillClose([alive, this] {
            if (alive)
                settingsClosing();
        }));
        settingsObservers_.push_back(ports_.program.observe(ProgramEvent::resignedActive, [alive, this] {
            if (alive)
                appResignedActive();
        }));
        settingsObservers_.push_back(ports_.program.observe(ProgramEvent::becameActive, [alive, this] {
            if (alive)
                appBecameActive();
        }));
        settingsBuilt_ = true;
    }
    ports_.program.activate();
    ports_.settings.show();
}

void AppCoordinator::appResignedActive() {
    SettingsHost& window = ports_.settings;
    if (settingsBuilt_ && window.isVisible() && !window.hasAttachedSheet() && trusted.get() &&
        !keepSettingsOpen)
        window.close();
}

void AppCoordinator::appBecameActive() {
    keepSettingsOpen = false;
}

void AppCoordinator::settingsClosing() {
    shortcuts_->setRecording(false);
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
