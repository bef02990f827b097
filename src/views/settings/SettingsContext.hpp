#pragma once

// What every settings page is built with.

#include "models/Localizer.hpp"
#include "views/settings/SettingsViewState.hpp"

namespace quillmar {

class CoordinatorViewPort;
struct Platform;

struct SettingsContext {
    CoordinatorViewPort& coordinator;
    const Localizer& localizer;
    SettingsViewState& state;
    // For the permission prompts and the desktop's settings pages; none where there is no platform
    // to ask, which shows what a desktop without such pages shows.
    const Platform* platform = nullptr;
};

} // namespace quillmar
