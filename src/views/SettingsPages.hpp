#pragma once

// The page of each settings section. Sections whose page is not built yet show their title alone.

#include "models/Localizer.hpp"
#include "models/SettingsSection.hpp"

class QWidget;

namespace quillmar {

class CoordinatorPort;

QWidget* makeSettingsPage(SettingsSection section, CoordinatorPort& coordinator, const Localizer& localizer);

} // namespace quillmar
