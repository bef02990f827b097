#pragma once

// Everything above the coordinator that it calls: the program's process, the settings window, the
// tray menu, the interactive window features and the localized texts. The program entry fills it
// with the Qt views; tests with recording fakes. Every reference outlives the coordinator.

#include "app/Dialogs.hpp"
#include "app/ProgramHost.hpp"
#include "app/SettingsHost.hpp"
#include "app/StatusMenu.hpp"
#include "models/Localizer.hpp"
#include "services/InteractiveFeatures.hpp"

#include <functional>
#include <memory>

namespace quillmar {

class AppCoordinator;

struct AppPorts {
    ProgramHost& program;
    SettingsHost& settings;
    // Made once, by start(); the menu holds the coordinator weakly.
    std::function<std::unique_ptr<StatusMenu>(AppCoordinator&)> makeStatusMenu;
    InteractiveFeatures& features;
    const Localizer& localizer;
    // The settings commands' file panels and reset alert.
    Dialogs& dialogs;
};

} // namespace quillmar
