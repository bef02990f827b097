#pragma once

// What stacking or cascading windows asks for: the frames of a stack whose windows all take one size,
// and the groups that remain once a new stack of windows replaces the stacks it shares windows with.

#include "layouts/TilingEngine.hpp"
#include "models/Rect.hpp"
#include "models/StackRevealMode.hpp"
#include "models/UUID.hpp"
#include "models/WindowGroup.hpp"
#include "models/WindowID.hpp"

#include <string>
#include <unordered_set>
#include <vector>

namespace quillmar::StackPlan {

// `count` frames of one common size, back to front, stepped so that a strip of each stays visible; the
// size leaves room for the strips of the others. Empty for no window or an area without room.
std::vector<Rect> frames(int count, Rect area, TilingEngine::StackStyle style, StackRevealMode mode);

// The name of a group made by stacking ("Stack") or cascading ("Cascade"); never localized, since the
// name is how such groups are told from named ones.
std::string groupName(bool cascade);

// `groups` with every stacking group (named "Stack" or "Cascade", not one of the `saved` named groups)
// that holds one of `members` replaced by one new group of `members` with the id `id`, appended last.
// The new group keeps the remembered frames the replaced ones had for its members (a later group's
// entry winning), so unstacking still returns each window to where it was before its first stack.
std::vector<WindowGroup> restacked(const std::vector<WindowGroup>& groups,
                                   const std::unordered_set<UUID>& saved,
                                   const std::vector<WindowID>& members, bool cascade, const UUID& id);

} // namespace quillmar::StackPlan
