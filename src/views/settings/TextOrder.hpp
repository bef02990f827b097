#pragma once

// How the settings compare and tidy the texts the user types or other programs report: equality under
// canonical equivalence, order by the Unicode scalar values of the composed (NFC) forms, so case
// counts and the user's locale does not, and trimming of white space and line breaks at both ends.

#include <string>
#include <string_view>

namespace quillmar {

bool sameText(std::string_view a, std::string_view b);
// Strictly before; canonically equivalent texts are in neither order.
bool textPrecedes(std::string_view a, std::string_view b);
std::string trimmedText(std::string_view text);

} // namespace quillmar
