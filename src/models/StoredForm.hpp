#pragma once

// The JSON form of the saved records and of the settings record, and the versioned envelope the
// settings are stored and exported in.
//
// Saved records are read strictly: a record is read whole or not at all, and so is a list of them.
// The settings record is read key by key, keeping the default of every key that cannot be read.
// Nothing here throws: a failure is a value.

#include "models/CustomLayout.hpp"
#include "models/DisplayInfo.hpp"
#include "models/PlacementRule.hpp"
#include "models/Preferences.hpp"
#include "models/SavedGroup.hpp"
#include "models/Shortcut.hpp"
#include "models/WindowAssignment.hpp"
#include "models/Workspace.hpp"
#include "models/Zone.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::StoredForm {

// The longest text any decoder reads; longer text counts as unreadable. Far above the largest settings
// the program writes, so a hostile or runaway file is never parsed whole.
inline constexpr std::size_t maximumTextSize = 8 * 1024 * 1024;

// The outcome of writing: the JSON text, or why nothing could be written.
struct Encoded {
    std::optional<std::string> text;
    std::string failure; // set when text is none, naming the offending field
};

// Compact JSON with keys in declaration order; optional fields are left out when absent.
// Fails only on a number that JSON cannot hold (not finite). Text that is not valid UTF-8 is
// written with replacement characters rather than failing the write.
// T is Preferences, one of the saved records, or a list of saved records.
template <typename T>
Encoded encode(const T& value);

// Text is JSON only without raw NUL bytes and within maximumTextSize; anything else reads as none.

// The value, or none when the text is not JSON or does not hold one (for Preferences: when it is
// not a JSON object; every other defect keeps that key's default).
template <typename T>
std::optional<T> decode(std::string_view json);

enum class EnvelopeStyle {
    compact,      // for the user-defaults store
    prettySorted, // for export files: indented, keys ascending at every depth
};

// {"version": 1, "preferences": {...}}.
Encoded encodeEnvelope(const Preferences& preferences, EnvelopeStyle style);

// The settings inside an envelope whose "version" is the integer 1 and whose "preferences" is an
// object; none for any other bytes. Other members of the envelope are ignored.
std::optional<Preferences> decodeEnvelope(std::string_view bytes);

} // namespace quillmar::StoredForm
