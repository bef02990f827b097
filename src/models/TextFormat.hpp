#pragma once

// Fills the numbers into a localized text. Texts mark them "%lld", in order, or "%1$lld", "%2$lld"…
// where a translation reorders them; "%%" is a percent sign and any other "%" is kept as it stands.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quillmar {

std::string withNumbers(std::string_view pattern, std::initializer_list<std::int64_t> numbers);

} // namespace quillmar
