#pragma once

// Where the window switcher's panel opens and what it shows: the screen under the pointer, the panel
// centred on that screen's visible area, and one tile per shown entry. Pure.

#include "models/Rect.hpp"
#include "platform/Screens.hpp"
#include "services/SwitcherGrid.hpp"
#include "services/SwitcherViewPort.hpp"
#include "services/WindowSwitcherEntry.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quillmar {

// The first screen whose frame holds the point (both in the platform's bottom-left space), else the
// first screen; none without screens.
std::optional<ScreenDescription> switcherScreen(const std::vector<ScreenDescription>& screens, Point pointer);

// A point of the platform's bottom-left space in the global top-left space: y turned over against the
// top of the first screen (0 without screens).
Point globalPoint(Point platformPoint, const std::vector<ScreenDescription>& screens);

// The panel centred on the visible area (platform space), as a rectangle of the global top-left space.
Rect switcherPanelFrame(const SwitcherGrid& grid, Rect visibleFrame,
                        const std::vector<ScreenDescription>& screens);

// The panel with the grid's tiles for the first grid.shown entries, `selection` drawn selected.
SwitcherPanelPlan switcherPanelPlan(const SwitcherGrid& grid, const std::vector<WindowSwitcherEntry>& entries,
                                    int selection, Rect frame, std::optional<std::string> notice);

} // namespace quillmar
