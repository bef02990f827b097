#pragma once

// Finds the live windows behind saved window descriptions, and turns a saved workspace into frame
// requests. A saved window survives a restart only through its bundle, title and accessibility
// identifier, so every pairing that is not unambiguous is refused.

#include "models/DisplayInfo.hpp"
#include "models/FrameRequest.hpp"
#include "models/ManagedWindow.hpp"
#include "models/WindowAssignment.hpp"
#include "models/WindowID.hpp"
#include "models/Workspace.hpp"

#include <optional>
#include <vector>

namespace quillmar::WorkspaceMatcher {

// One entry per assignment, in the same order: the live window it stands for, or none. Three passes
// (by identifier, by title, the lone untitled window) each demand uniqueness among the assignments and
// among the windows of the bundle; no window is given to two assignments.
std::vector<std::optional<WindowID>> matches(const std::vector<WindowAssignment>& assignments,
                                             const std::vector<ManagedWindow>& windows);

// One request per assignment that found an eligible window and a display, in assignment order. With
// the display setup of save time a window goes back exactly; otherwise its frame is fitted into the
// target display and sent with that display's usable rectangle to anchor in.
std::vector<FrameRequest> placements(const Workspace& workspace, const std::vector<ManagedWindow>& windows,
                                     const std::vector<DisplayInfo>& displays);

} // namespace quillmar::WorkspaceMatcher
