#pragma once

// Spreads windows over the zones of a custom layout as evenly as possible while keeping the
// windows of one application together where the zone sizes allow.

#include "models/ManagedWindow.hpp"

#include <vector>

namespace quillmar::ZoneAllocator {

// Exactly `zoneCount` lists (none below 1), in zone order. Zone i holds at most
// floor(n / zoneCount) + (i < n mod zoneCount) windows, and together they hold every window once.
std::vector<std::vector<ManagedWindow>> groups(const std::vector<ManagedWindow>& windows, int zoneCount);

} // namespace quillmar::ZoneAllocator
