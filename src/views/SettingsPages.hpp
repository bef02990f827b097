#pragma once

// The page of each settings section. Sections whose page is not built yet show their title alone.

#include "models/SettingsSection.hpp"
#include "views/settings/SettingsContext.hpp"

class QWidget;

namespace quillmar {

QWidget* makeSettingsPage(SettingsSection section, const SettingsContext& context);

} // namespace quillmar
