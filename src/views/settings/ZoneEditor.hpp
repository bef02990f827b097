#pragma once

// The zones of one custom layout in the layout editor: the scaled display preview with its zones (select,
// move, resize), the help text under it, the "Add Zone" and "Delete Zone" buttons and the stepper row of
// the selected zone. The layout editor page owns the layout list and hands this editor the stored layout
// each time it syncs; every change goes back through `edit`, one write per gesture, click or button.

#include "models/CustomLayout.hpp"
#include "views/settings/SettingsContext.hpp"
#include "views/settings/ZoneCanvasPresenter.hpp"

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace quillmar {

class ZoneCanvas;
class ZoneSteppers;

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
    // Clears the selected zone and the gesture's draft whatever layout comes next, even the same one:
    // a choice in the layout picker and each showing of the section start afresh.
    void startAfresh();

    const std::optional<UUID>& selectedZone() const { return zoneID_; }
    ZoneCanvas& canvas() const { return *canvas_; }
    QPushButton& addButton() const { return *add_; }
    QPushButton& deleteButton() const { return *delete_; }
    ZoneSteppers& steppers() const { return *steppers_; }

private:
    void select(const std::optional<UUID>& zone);
    // Writes through `edit`, then shows the layout as stored, so the canvas never lags behind a write.
    void write(const std::function<void(CustomLayout&)>& change);
    void commit(const UUID& zone, Rect rect);
    void addZone();
    void deleteZone();
    void step(ZoneAxis axis, bool increment);
    void syncControls();

    SettingsContext context_;
    LayoutEdit edit_;
    std::optional<CustomLayout> layout_;
    // The id of the layout last shown, kept while none is, so that its return keeps the selection.
    std::optional<UUID> layoutID_;
    // May name a zone that no longer exists; then nothing is selected in effect.
    std::optional<UUID> zoneID_;
    ZoneCanvas* canvas_;
    QPushButton* add_;
    QPushButton* delete_;
    ZoneSteppers* steppers_;
};

} // namespace quillmar
