#pragma once

// The zones of one custom layout in the layout editor: the scaled display preview with its zones (select,
// move, resize), the help text under it, the "Add Zone" and "Delete Zone" buttons and the stepper row of
// the selected zone. The layout editor page owns the layout list and hands this editor the stored layout
// each time it syncs; every change goes back through `edit`, one write per gesture, click or button.

#include "models/CustomLayout.hpp"
#include "views/settings/SettingsContext.hpp"

#include <QWidget>

#include <functional>

namespace quillmar {

// One saved change of the edited layout, found by its id; nothing when it is gone.
using LayoutEdit = std::function<void(const std::function<void(CustomLayout&)>&)>;

class ZoneEditor : public QWidget {
public:
    // `trailingButton` (may be null) ends the row of zone buttons, after flexible space.
    ZoneEditor(const SettingsContext& context, LayoutEdit edit, QWidget* trailingButton,
               QWidget* parent = nullptr);

    // The layout as it is now stored, or none. Another layout than the one shown before clears the
    // selected zone and the gesture's draft.
    void show(const CustomLayout* layout);

private:
    SettingsContext context_;
    LayoutEdit edit_;
};

} // namespace quillmar
