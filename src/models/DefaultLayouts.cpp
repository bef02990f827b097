/*
 * Builds the fixed table of built-in layouts on first use and derives the rest from it: the offer
 * marks and the list of built-ins a user lacks. Both follow the table's order, so a change to the
 * table reaches them without further edits.
 */
#include "models/DefaultLayouts.hpp"

#include <algorithm>

namespace quillmar::DefaultLayouts {

namespace {

constexpr double third = 1.0 / 3.0;
constexpr double twoThirds = 2.0 / 3.0;

// The order of `rects` becomes the zone order, and so the order in which windows are distributed.
// The parsed id replaces the random one a new layout starts with.
CustomLayout builtIn(std::string_view name, std::string_view id, std::initializer_list<Rect> rects) {
    CustomLayout layout;
    // The ids are constants that parse; a nil id would only hide a typo here, which the tests catch.
    layout.id = UUID::parse(id).value_or(UUID{});
    layout.name = std::string(name);
    for (const Rect& rect : rects)
        layout.zones.push_back(Zone::make(rect));
    layout.gap = 8;
    layout.margin = 8;
    return layout;
}

} // namespace

const std::vector<CustomLayout>& all() {
    // A function-local static is initialised once, even with concurrent first calls, so the
    // returned reference stays valid and the zone ids stay the same until the process exits.
    static const std::vector<CustomLayout> layouts{
        builtIn("Halves", "6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B03", {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}),
        builtIn("Quarters", "6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B04",
                {{0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}),
        builtIn("ThirdsColumn", "6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B01",
                {{0, 0, third, 1}, {third, 0, third, 1}, {twoThirds, 0, third, 1}}),
        builtIn("ThirdsRow", "6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B02",
                {{0, 0, 1, third}, {0, third, 1, third}, {0, twoThirds, 1, third}}),
        builtIn("TwoThirdsColumn", "6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B05",
                {{0, 0, twoThirds, 1}, {twoThirds, 0, third, 1}}),
        builtIn("TwoThirdsRow", "6A0B6F3E-2D5C-4B9A-8E21-7C1D3F4A5B06",
                {{0, 0, 1, twoThirds}, {0, twoThirds, 1, third}}),
    };
    return layouts;
}

const std::vector<std::string>& offeredIDs() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> list;
        // The marks contain the names, for example "layout.Halves", so renaming a built-in also
        // changes its mark.
        for (const auto& layout : all())
            list.push_back("layout." + layout.name);
        return list;
    }();
    return ids;
}

std::vector<CustomLayout> missing(const std::vector<CustomLayout>& layouts) {
    std::vector<CustomLayout> result;
    // Looping over the built-ins returns each at most once, however many layouts match it; an
    // empty `layouts` returns them all.
    for (const auto& builtInLayout : all()) {
        const bool present = std::any_of(layouts.begin(), layouts.end(), [&](const CustomLayout& layout) {
            return layout.id == builtInLayout.id || layout.name == builtInLayout.name;
        });
        if (!present)
            result.push_back(builtInLayout);
    }
    return result;
}

} // namespace quillmar::DefaultLayouts
