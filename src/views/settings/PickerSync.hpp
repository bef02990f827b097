#pragma once

// Showing a picker's options in a combo box without it answering.

#include "views/QtText.hpp"
#include "views/settings/Picker.hpp"
#include "views/settings/SyncWidgets.hpp"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>

#include <vector>

namespace quillmar {

// Puts the picker's titles into the box when they changed, selects its option (none: no entry), and
// returns what each entry stands for.
template <typename Value>
std::vector<Value> syncPicker(QComboBox& box, const Picker<Value>& picker) {
    QStringList titles;
    std::vector<Value> values;
    for (const auto& option : picker.options) {
        titles.push_back(qtText(option.title));
        values.push_back(option.value);
    }
    QStringList shown;
    for (int i = 0; i < box.count(); ++i)
        shown.push_back(box.itemText(i));
    if (shown != titles) {
        const QSignalBlocker block(&box);
        box.clear();
        box.addItems(titles);
    }
    syncIndex(box, picker.selected ? static_cast<int>(*picker.selected) : -1);
    return values;
}

} // namespace quillmar
