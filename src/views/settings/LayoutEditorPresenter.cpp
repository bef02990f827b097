/*
 * Derives everything the layout editor shows or stores from a list of layouts and a selected id.
 * The functions work on what they are given and return fresh values, so a caller's list is never
 * changed in place; a new order or a restored list comes back as a copy. The built-in layouts
 * supply both the regions of two presets and the entries that a restore appends. A selected id may
 * outlive its layout, and the lookups here answer that case with null or with no selected option.
 */
#include "views/settings/LayoutEditorPresenter.hpp"

#include "models/DefaultLayouts.hpp"
#include "models/TextArgument.hpp"

#include <algorithm>

namespace quillmar {

namespace {

// Doubling a double is exact, so third + third equals twoThirds and the middle zone of a thirds
// preset ends precisely where the last one begins.
constexpr double third = 1.0 / 3.0;
constexpr double twoThirds = 2.0 / 3.0;

// The zones of the built-in layout with that name, in its order; none when there is no such layout.
std::vector<Rect> builtInRegions(std::string_view name) {
    const auto& builtIns = DefaultLayouts::all();
    const auto found = std::find_if(builtIns.begin(), builtIns.end(),
                                    [&](const CustomLayout& layout) { return layout.name == name; });
    // Stays empty for an unknown name; a preset built from it would create a layout without zones,
    // which canApplyLayout refuses.
    std::vector<Rect> regions;
    if (found != builtIns.end())
        for (const Zone& zone : found->zones)
            regions.push_back(zone.rect);
    return regions;
}

bool contains(const std::vector<UUID>& ids, const UUID& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

const std::vector<LayoutPreset>& layoutPresets() {
    // Built once, on the first call, so the returned reference stays valid and the built-ins are
    // searched only then. Rectangles read x, y, width, height as fractions: {0.5, 0, 0.5, 1} is
    // the right half.
    static const std::vector<LayoutPreset> presets{
        {"Blank Layout", "Untitled Layout", {{0.1, 0.1, 0.55, 0.55}}},
        {"Halves", "Halves", {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}},
        {"Quarters",
         "Quarters",
         {{0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}},
        {"ThirdsColumn", "ThirdsColumn", {{0, 0, third, 1}, {third, 0, third, 1}, {twoThirds, 0, third, 1}}},
        {"ThirdsRow", "ThirdsRow", {{0, 0, 1, third}, {0, third, 1, third}, {0, twoThirds, 1, third}}},
        {"TwoThirdsColumn", "TwoThirdsColumn", builtInRegions("TwoThirdsColumn")},
        {"TwoThirdsRow", "TwoThirdsRow", builtInRegions("TwoThirdsRow")},
    };
    return presets;
}

CustomLayout newLayout(std::string name, const std::vector<Rect>& regions) {
    std::vector<Zone> zones;
    for (const Rect& region : regions)
        zones.push_back(Zone::make(region));
    return CustomLayout::make(std::move(name), std::nullopt, std::move(zones), 8, 8);
}

const CustomLayout* selectedLayout(const std::vector<CustomLayout>& layouts,
                                   const std::optional<UUID>& selection) {
    if (!selection)
        return nullptr;
    const auto found = std::find_if(layouts.begin(), layouts.end(),
                                    [&](const CustomLayout& layout) { return layout.id == *selection; });
    // The pointer goes into the caller's vector, so it must not be used after that vector is
    // changed or destroyed.
    return found == layouts.end() ? nullptr : &*found;
}

std::optional<UUID> selectionOrFirst(const std::optional<UUID>& selection,
                                     const std::vector<CustomLayout>& layouts) {
    // The id is kept without checking that it is still in the list. A vanished layout therefore
    // stays selected, and selectedLayout gives null for it instead of jumping to another layout.
    if (selection)
        return selection;
    if (layouts.empty())
        return std::nullopt;
    return layouts.front().id;
}

bool canRestoreDefaultLayouts(const std::vector<CustomLayout>& layouts) {
    return !DefaultLayouts::missing(layouts).empty();
}

std::vector<CustomLayout> withDefaultLayoutsRestored(const std::vector<CustomLayout>& layouts) {
    std::vector<CustomLayout> restored = layouts;
    for (CustomLayout& missing : DefaultLayouts::missing(layouts))
        restored.push_back(std::move(missing));
    return restored;
}

Picker<std::optional<UUID>> layoutPicker(const std::vector<CustomLayout>& layouts,
                                         const std::optional<UUID>& selection, const Localizer& localizer) {
    Picker<std::optional<UUID>> picker;
    // This entry stands for nullopt, so an empty selection picks index 0. An id that has gone
    // matches no option and leaves the picker with nothing selected.
    picker.options.push_back({localizer.text("Select a layout"), std::nullopt});
    for (const CustomLayout& layout : layouts)
        picker.options.push_back({layout.name, layout.id});
    picker.select(selection);
    return picker;
}

Picker<std::optional<std::string>> layoutDisplayPicker(const CustomLayout& layout,
                                                       const std::vector<DisplayInfo>& displays,
                                                       const Localizer& localizer) {
    return displayPicker(layout.display, displays, localizer.text("Active"), localizer.text("Disconnected"));
}

bool canApplyLayout(bool trusted, bool busy, const CustomLayout& layout, bool hasCandidates) {
    return trusted && !busy && !layout.zones.empty() && hasCandidates;
}

ShortcutAction applyLayoutAction(const CustomLayout& layout, const Localizer& localizer) {
    // The key comes from the id, so renaming a layout changes the title but not the key.
    return {"layout." + layout.id.uuidString(), withText(localizer.text("Apply %@"), layout.name)};
}

std::vector<CustomLayout> movedLayouts(const std::vector<CustomLayout>& layouts,
                                       const std::vector<UUID>& moving, const std::optional<UUID>& before) {
    // Splits the list in two, keeping list order in both parts, then inserts the moved part before
    // the anchor. With A B C D, moving A and C before C: C itself moves, so the anchor is D, kept
    // is B D, and the result is B A C D.
    std::vector<CustomLayout> kept;
    std::vector<CustomLayout> moved;
    // The first layout at or after `before` that stays where it is.
    std::optional<UUID> anchor;
    bool reached = false;
    for (const CustomLayout& layout : layouts) {
        const bool isMoving = contains(moving, layout.id);
        reached = reached || (before && layout.id == *before);
        // Only the first staying layout is taken. The anchor is held as an id because positions in
        // `layouts` and `kept` differ once something has been taken out.
        if (reached && !isMoving && !anchor)
            anchor = layout.id;
        (isMoving ? moved : kept).push_back(layout);
    }
    // Without an anchor the test fails for every layout, so `at` is the end and the moved layouts
    // are appended.
    const auto at = std::find_if(kept.begin(), kept.end(),
                                 [&](const CustomLayout& layout) { return anchor && layout.id == *anchor; });
    kept.insert(at, moved.begin(), moved.end());
    return kept;
}

} // namespace quillmar
