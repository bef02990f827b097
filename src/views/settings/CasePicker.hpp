#pragma once

// Pickers over the cases of an enumeration, in declaration order and titled by the cases' titles; an
// entry's index is the case's position.

#include "models/RawEnum.hpp"
#include "models/Titles.hpp"
#include "views/QtText.hpp"

#include <QComboBox>

#include <optional>

namespace quillmar {

template <RawEnum E>
void addCases(QComboBox& box, const Localizer& localizer) {
    for (const E value : allCases<E>())
        box.addItem(qtText(title(value, localizer)));
}

template <RawEnum E>
QComboBox* casePicker(const Localizer& localizer) {
    auto* box = new QComboBox();
    addCases<E>(*box, localizer);
    return box;
}

// -1 for a value outside the enumeration: no entry is shown as chosen.
template <RawEnum E>
int caseIndex(E value) {
    const auto index = static_cast<std::size_t>(value);
    return index < caseCount<E>() ? static_cast<int>(index) : -1;
}

template <RawEnum E>
std::optional<E> caseAt(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= caseCount<E>())
        return std::nullopt;
    return static_cast<E>(index);
}

} // namespace quillmar
