#pragma once

// Chooses the placement rule that applies to a window.

#include "models/ManagedWindow.hpp"
#include "models/PlacementRule.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace quillmar::RulesEngine {

// The first enabled rule of the window's bundle whose title text the title contains; failing that,
// the first enabled rule of the bundle with an empty title text; else none. Bundles compare as whole,
// case-sensitive strings; only the title text is matched ignoring case.
//
// `locale` is the user's locale name ("tr_TR.UTF-8", "de-DE", …). It only matters for the letters whose
// case differs by language (the dotted and dotless I of Turkish and Azerbaijani); empty means the
// language-neutral fold.
std::optional<PlacementRule> rule(const ManagedWindow& window, const std::vector<PlacementRule>& rules,
                                  std::string_view locale = {});

// Whether `text` contains `part` once both are fully case-folded by ICU for `locale` (every script;
// the Turkic dotted and dotless I for Turkish and Azerbaijani). Both are UTF-8; a malformed byte
// matches only the same byte. Precomposed and decomposed accents stay distinct. The answer never
// depends on the process's C locale.
bool containsIgnoringCase(std::string_view text, std::string_view part, std::string_view locale = {});

} // namespace quillmar::RulesEngine
