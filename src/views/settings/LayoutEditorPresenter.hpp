#pragma once

// The layout editor's list and commands as plain values: the presets of "New Layout", a new layout,
// the pickers of the layout and of its display, the enabling rules of "Restore Default Layouts" and
// "Apply to Windows", which layout is selected after a change of the list, the shortcut action that
// applies a layout, and the order after a drop in the arrange sheet. Layouts are always found by id.

#include "models/CustomLayout.hpp"
#include "models/DisplayInfo.hpp"
#include "models/Localizer.hpp"
#include "models/Rect.hpp"
#include "models/ShortcutAction.hpp"
#include "models/UUID.hpp"
#include "views/settings/Picker.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

struct LayoutPreset {
    std::string_view item; // the menu item's text, a localization key
    std::string_view name; // the new layout's name, stored as it stands, never translated
    std::vector<Rect> regions;
};

// The seven items of "New Layout", in menu order.
const std::vector<LayoutPreset>& layoutPresets();

// A layout with a new id and one zone with a new id per rectangle, in order; no display, gap and
// margin 8 whatever the defaults of the settings are.
CustomLayout newLayout(std::string name, const std::vector<Rect>& regions);

// The layout with the selected id; null when nothing is selected or it is gone.
const CustomLayout* selectedLayout(const std::vector<CustomLayout>& layouts,
                                   const std::optional<UUID>& selection);

// The selection kept, or the first layout when there is none (none for an empty list): on showing the
// editor and after restoring the default layouts. After a delete, call it with no selection.
std::optional<UUID> selectionOrFirst(const std::optional<UUID>& selection,
                                     const std::vector<CustomLayout>& layouts);

// Enabled while a built-in layout is missing by id and by name.
bool canRestoreDefaultLayouts(const std::vector<CustomLayout>& layouts);
// The missing built-ins appended in built-in order.
std::vector<CustomLayout> withDefaultLayoutsRestored(const std::vector<CustomLayout>& layouts);

// "Select a layout" (no selection), then every layout by name, standing for its id.
Picker<std::optional<UUID>> layoutPicker(const std::vector<CustomLayout>& layouts,
                                         const std::optional<UUID>& selection, const Localizer& localizer);

// "Active" (no display), "Disconnected" for a stored display that is not connected, then the displays.
Picker<std::optional<std::string>> layoutDisplayPicker(const CustomLayout& layout,
                                                       const std::vector<DisplayInfo>& displays,
                                                       const Localizer& localizer);

bool canApplyLayout(bool trusted, bool busy, const CustomLayout& layout, bool hasCandidates);

// The action a hot key binds to apply the layout, as the shortcut list names it.
ShortcutAction applyLayoutAction(const CustomLayout& layout, const Localizer& localizer);

// The layouts `moving` (in their list order) taken out and put back before the first layout from
// `before` on that is not moving; at the end when `before` is none, gone or followed only by moving ones.
std::vector<CustomLayout> movedLayouts(const std::vector<CustomLayout>& layouts,
                                       const std::vector<UUID>& moving, const std::optional<UUID>& before);

} // namespace quillmar
