#pragma once

// Edits of a stored list addressed by the element's id, found when the edit happens: a control made
// for one element keeps editing that element however the list has been reordered, and edits nothing
// once it is gone. A repeated id (possible only in imported settings) addresses its first element.

#include "models/UUID.hpp"

#include <algorithm>
#include <vector>

namespace quillmar {

template <typename Element, typename Edit>
bool editByID(std::vector<Element>& list, const UUID& id, Edit&& edit) {
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const Element& element) { return element.id == id; });
    if (found == list.end())
        return false;
    edit(*found);
    return true;
}

} // namespace quillmar
