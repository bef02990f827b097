#pragma once

// The About section's version line, from the program's version texts; a missing one shows its
// fallback.

#include "models/Localizer.hpp"

#include <optional>
#include <string>

namespace quillmar {

std::string versionLine(const std::optional<std::string>& shortVersion,
                        const std::optional<std::string>& build, const Localizer& localizer);

} // namespace quillmar
