#pragma once

// The Tiling section's rules: when the automatic-tiling toggle can be used, and what each display's
// picker shows.

#include "models/DisplayInfo.hpp"
#include "models/Tiling.hpp"

#include <map>
#include <optional>
#include <string>

namespace quillmar {

// Without window control tiling cannot be switched on, but a tiling still on can be switched off.
bool automaticToggleEnabled(bool trusted, bool automatic);

// The layout stored for the display, or none for "Use Default".
std::optional<Tiling> displayChoice(const DisplayInfo& display, const std::map<std::string, Tiling>& layouts);

// Picker entries of a display: "Use Default" first, then the layouts.
int displayChoiceIndex(const std::optional<Tiling>& choice);
std::optional<Tiling> displayChoiceAt(int index);

} // namespace quillmar
