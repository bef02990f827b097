#pragma once

// Fills texts into a localized text. Texts mark them "%@", in order, or "%1$@", "%2$@"… where a
// translation reorders them; "%%" is a percent sign and any other "%" is kept as it stands. The
// filled-in texts are never read for marks, and a mark without an argument is kept as it stands.

#include <initializer_list>
#include <string>
#include <string_view>

namespace quillmar {

std::string withText(std::string_view pattern, std::string_view argument);
std::string withTexts(std::string_view pattern, std::initializer_list<std::string_view> arguments);

} // namespace quillmar
