/*
 * Fills the localized version pattern; in English, version 2.1 without a build number gives
 * "Version 2.1 (1)".
 */
#include "views/settings/AboutPresenter.hpp"

#include "models/TextArgument.hpp"

namespace quillmar {

std::string versionLine(const std::optional<std::string>& shortVersion,
                        const std::optional<std::string>& build, const Localizer& localizer) {
    return withTexts(localizer.text("Version %@ (%@)"), {shortVersion.value_or("1.0"), build.value_or("1")});
}

} // namespace quillmar
