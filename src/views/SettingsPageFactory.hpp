#pragma once

// Builds the page of each settings section.

#include "models/SettingsSection.hpp"
#include "views/settings/SettingsContext.hpp"

class QWidget;

namespace quillmar {

QWidget* makeSettingsPage(SettingsSection section, const SettingsContext& context);

} // namespace quillmar
