#pragma once

// The six zone layouts every user has from the first start and can get back after deleting them.

#include "models/CustomLayout.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace quillmar::DefaultLayouts {

// The built-ins in the order they are listed and added. Their ids are fixed, so a built-in keeps
// its identity across runs, exports and imports; their zones get new ids once per process.
const std::vector<CustomLayout>& all();

// "layout." + name for each built-in, in the order of all(): the marks that it was offered once.
const std::vector<std::string>& offeredIDs();

// The mark that the one-time return of missing built-ins has run.
inline constexpr std::string_view restoredBuiltInsMarker = "layouts.restoredBuiltIns";

// The built-ins that `layouts` lacks, in the order of all(). A layout counts as a built-in when it
// has the built-in's id or exactly its name, so a user layout named "Halves" hides that built-in
// and a renamed built-in is still found by its id.
std::vector<CustomLayout> missing(const std::vector<CustomLayout>& layouts);

} // namespace quillmar::DefaultLayouts
