#pragma once

// What every settings page is built with.

#include "models/Localizer.hpp"
#include "views/settings/SettingsViewState.hpp"

namespace quillmar {

class CoordinatorPort;

struct SettingsContext {
    CoordinatorPort& coordinator;
    const Localizer& localizer;
    SettingsViewState& state;
};

} // namespace quillmar
