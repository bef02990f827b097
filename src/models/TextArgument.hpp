#pragma once

// Fills a text into a localized text. Texts mark it "%@", or "%1$@" in a translation; "%%" is a
// percent sign and any other "%" is kept as it stands. The filled-in text is never read for marks.

#include <string>
#include <string_view>

namespace quillmar {

std::string withText(std::string_view pattern, std::string_view argument);

} // namespace quillmar
