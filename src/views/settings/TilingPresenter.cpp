/*
 * Converts between a display's stored layout and its picker's entry, where entry 0 means no layout
 * of its own.
 */
#include "views/settings/TilingPresenter.hpp"

#include "models/RawEnum.hpp"

namespace quillmar {

bool automaticToggleEnabled(bool trusted, bool automatic) {
    return trusted || automatic;
}

std::optional<Tiling> displayChoice(const DisplayInfo& display,
                                    const std::map<std::string, Tiling>& layouts) {
    const auto found = layouts.find(display.id);
    if (found == layouts.end())
        return std::nullopt;
    return found->second;
}

int displayChoiceIndex(const std::optional<Tiling>& choice) {
    if (!choice)
        return 0;
    const auto index = static_cast<std::size_t>(*choice);
    // The layout with value 0 is entry 1; a value outside the known cases gives -1, which selects
    // no entry.
    return index < caseCount<Tiling>() ? static_cast<int>(index) + 1 : -1;
}

std::optional<Tiling> displayChoiceAt(int index) {
    // The last valid index equals the case count, because of the extra first entry.
    if (index <= 0 || static_cast<std::size_t>(index) > caseCount<Tiling>())
        return std::nullopt;
    return static_cast<Tiling>(index - 1);
}

} // namespace quillmar
