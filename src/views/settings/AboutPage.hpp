#pragma once

// The About section: the program's icon, name and version, the privacy statement and the rights.

#include "views/settings/SettingsPage.hpp"

#include <optional>
#include <string>

namespace quillmar {

class AboutPage final : public SettingsPage {
public:
    explicit AboutPage(const SettingsContext& context);

private:
    void sync() override {}
};

} // namespace quillmar
