#pragma once

// Text that other clients wrote into their properties, made fit for the rest of the program: every
// string that leaves the backend is valid UTF-8. A title compared with a saved one must come out the
// same on every read, so the repair is deterministic.

#include <string>
#include <string_view>

namespace quillmar {

// `bytes` as valid UTF-8: each ill-formed sequence becomes U+FFFD (one per maximal invalid part, as
// Unicode recommends). When `cut` is set the property was longer than what was read, so an incomplete
// character at the end is dropped rather than replaced: the text ends on a character boundary.
std::string validUTF8(std::string_view bytes, bool cut);

// ISO 8859-1, which every byte is, as UTF-8.
std::string latin1ToUTF8(std::string_view text);

} // namespace quillmar
