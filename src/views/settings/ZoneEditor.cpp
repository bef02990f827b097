/*
 * Keeps a zone canvas, two buttons and a stepper row in step with one stored layout. Canvas
 * gestures, button clicks and stepper clicks that change zones all go through write(), which
 * passes the change to edit_ and then reads the layout back from the preferences into show(). The
 * editor therefore displays what was stored, not its own guess at the result. layout_ is the copy
 * last shown and zoneID_ the selection; syncControls() derives the canvas selection, button states
 * and steppers from these two, so whatever alters either must call it afterwards.
 */
#include "views/settings/ZoneEditor.hpp"

#include "app/CoordinatorViewPort.hpp"
#include "layouts/ZoneGeometry.hpp"
#include "views/QtText.hpp"
#include "views/SymbolIcon.hpp"
#include "views/settings/SettingsForm.hpp"
#include "views/settings/SettingsPage.hpp"
#include "views/settings/SettingsStyle.hpp"
#include "views/settings/SyncWidgets.hpp"
#include "views/settings/ZoneCanvas.hpp"
#include "views/settings/ZoneSteppers.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quillmar {

ZoneEditor::ZoneEditor(const SettingsContext& context, LayoutEdit edit, QWidget* trailingButton,
                       QWidget* parent)
    : QWidget(parent), context_(context), edit_(std::move(edit)) {
    const Localizer& localizer = context_.localizer;
    canvas_ = new ZoneCanvas(localizer, {[this](const UUID& zone) { select(zone); },
                                         [this](const UUID& zone, Rect rect) { commit(zone, rect); }});
    auto* help = plainLabel(qtText(localizer.text(
        "Drag to move a zone. Drag its lower-right handle to resize. Orange outlines indicate overlaps.")));
    applyFont(*help, Font::caption);
    applySecondary(*help);

    add_ = button(qtText(localizer.text("Add Zone")));
    add_->setIcon(symbolIcon("plus"));
    delete_ = button(qtText(localizer.text("Delete Zone")));
    delete_->setIcon(symbolIcon("minus"));
    connect(add_, &QPushButton::clicked, this, [this] { addZone(); });
    connect(delete_, &QPushButton::clicked, this, [this] { deleteZone(); });
    steppers_ = new ZoneSteppers(localizer, [this](ZoneAxis axis, bool increment) { step(axis, increment); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(canvas_, 1);
    column->addWidget(help);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(add_);
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    // Once the row joins the column, Qt makes this editor the parent of its buttons, and so the
    // owner of trailingButton too.
    if (trailingButton)
        buttons->addWidget(trailingButton);
    column->addLayout(buttons);
    column->addWidget(steppers_);
    // No layout or selection exists yet, so this disables both buttons and hides the steppers.
    syncControls();
}

void ZoneEditor::show(const CustomLayout* layout) {
    if (layout && layoutID_ != layout->id) {
        layoutID_ = layout->id;
        zoneID_.reset();
        // The gesture goes before the new preview is set, so a draft made over one layout is not
        // carried into another.
        canvas_->cancelGesture();
    }
    if (layout) {
        layout_ = *layout;
        canvas_->setPreview(*layout, previewUsable(layout->display, context_.coordinator.displays.get(),
                                                   context_.coordinator.activeDisplay()));
    } else {
        layout_.reset();
        canvas_->cancelGesture();
        canvas_->setPreview(CustomLayout{}, {});
    }
    syncControls();
}

void ZoneEditor::startAfresh() {
    // With no id remembered, the next show() takes its branch for a different layout. layout_
    // stays, so Add Zone remains enabled meanwhile.
    layoutID_.reset();
    zoneID_.reset();
    canvas_->cancelGesture();
    syncControls();
}

void ZoneEditor::select(const std::optional<UUID>& zone) {
    if (zoneID_ == zone)
        return;
    zoneID_ = zone;
    syncControls();
}

void ZoneEditor::write(const std::function<void(CustomLayout&)>& change) {
    if (!layout_)
        return;
    // Copied, so that the lookup below does not depend on layout_ still holding a value once edit_
    // has run.
    const UUID id = layout_->id;
    edit_(change);
    // Relies on edit_ having stored the change by the time it returns. If the layout is no longer
    // in the list, the lookup gives null and show() empties the editor.
    show(findById(context_.coordinator.preferences().layouts, id));
}

void ZoneEditor::commit(const UUID& zone, Rect rect) {
    // By the zone's id: a list changed under the gesture never hands its draft to another zone.
    if (!layout_ || !findById(layout_->zones, zone))
        return;
    write([&](CustomLayout& layout) {
        // Looked up again, because the layout passed in is the one being changed, not the copy
        // checked above.
        if (Zone* stored = findById(layout.zones, zone))
            stored->rect = rect;
    });
}

void ZoneEditor::addZone() {
    if (!layout_)
        return;
    std::vector<Rect> rects;
    for (const Zone& zone : layout_->zones)
        rects.push_back(zone.rect);
    // Made outside the change, so its id is known for the selection afterwards.
    const Zone added = Zone::make(ZoneGeometry::freeRect(rects));
    write([&](CustomLayout& layout) { layout.zones.push_back(added); });
    // Follows write(), when layout_ already holds the new zone; selected earlier, it would not be
    // found and the steppers would stay hidden.
    select(added.id);
}

void ZoneEditor::deleteZone() {
    if (!zoneID_)
        return;
    const UUID zone = *zoneID_;
    write([&](CustomLayout& layout) {
        std::erase_if(layout.zones, [&](const Zone& stored) { return stored.id == zone; });
    });
    // During write() the id still names the erased zone, so the steppers hide already; clearing it
    // here also disables Delete Zone.
    select(std::nullopt);
}

void ZoneEditor::step(ZoneAxis axis, bool increment) {
    if (!layout_ || !zoneID_ || !findById(layout_->zones, *zoneID_))
        return;
    const UUID zone = *zoneID_;
    write([&](CustomLayout& layout) {
        // Steps from the rectangle in the layout being changed, so clicks add up: x at 0.25 goes
        // to 0.27, then 0.29.
        if (Zone* stored = findById(layout.zones, zone))
            stored->rect = stepZone(stored->rect, axis, increment);
    });
}

void ZoneEditor::syncControls() {
    canvas_->setSelected(zoneID_);
    syncEnabled(*add_, layout_.has_value());
    syncEnabled(*delete_, zoneID_.has_value());
    // Null without a layout, without a selection, or when the selected id is no longer among the
    // zones. The steppers then keep their last texts and are hidden.
    const Zone* selected = layout_ && zoneID_ ? findById(layout_->zones, *zoneID_) : nullptr;
    if (selected)
        steppers_->sync(selected->rect);
    syncVisible(*steppers_, selected != nullptr);
}

} // namespace quillmar
