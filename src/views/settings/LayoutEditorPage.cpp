/*
 * Edits the custom layouts: a picker chooses one, and the controls below change its name, display,
 * zones, gap and margin. The page keeps only the chosen id in selection_; the layout itself is
 * looked up in the preferences whenever it is needed. The controls write to the stored record,
 * mostly through editSelected, and sync brings the stored values back into them. With no layout to
 * show, the empty state takes the place of the editing column.
 */
#include "views/settings/LayoutEditorPage.hpp"

#include "views/QtText.hpp"
#include "views/SymbolIcon.hpp"
#include "views/settings/ArrangeLayoutsSheet.hpp"
#include "views/settings/LayoutEditorPresenter.hpp"
#include "views/settings/LengthUnit.hpp"
#include "views/settings/PickerSync.hpp"
#include "views/settings/RangeSetting.hpp"
#include "views/settings/ZoneEditor.hpp"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quillmar {

namespace {

constexpr RangeSpec zoneGap{"Zone gap", 0, 48, 1, lengthUnit, 1};
constexpr RangeSpec displayMargin{"Display margin", 0, 64, 1, lengthUnit, 1};

// A faint rounded panel behind a group of controls.
class TintedBox final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawn from the text colour at low opacity, so the panel darkens a light theme and
        // lightens a dark one without colours of its own.
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.05F);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// Maps a combo box index to the value behind that entry. A negative index, which Qt uses for no
// entry, or one past the end gives null. The pointer goes into the vector and is good only until
// the next sync replaces it.
template <typename Value>
const Value* valueAt(const std::vector<Value>& values, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < values.size()
               ? &values[static_cast<std::size_t>(index)]
               : nullptr;
}

} // namespace

LayoutEditorPage::LayoutEditorPage(const SettingsContext& context, QWidget* parent)
    : SettingsPage(context, parent) {
    // This section is no form: one column padded at the sides and the bottom.
    auto* column = qobject_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(24, 0, 24, 14);
    column->setSpacing(13);
    // The three parts are inserted in front of the base's closing stretch, which therefore stays
    // the last item; the removal below depends on that.
    column->insertWidget(0, makeHeader());
    // The empty state and the column both have stretch 1, but sync shows only one of them at a
    // time, so that one gets all the spare height.
    column->insertWidget(1, makeEmptyState(), 1);
    column->insertWidget(2, makeColumn(context), 1);
    // The base's closing stretch would share the room with the column.
    delete column->takeAt(column->count() - 1);

    watchPreferences();
    watch(coordinator().displays);
    watch(coordinator().trusted);
    watch(coordinator().busy);
    // What "Apply to Windows" would arrange.
    watch(coordinator().windows);
    watch(coordinator().focused);
    watch(coordinator().selection);
    // Must follow the building of the controls and menus, because sync writes to them without
    // checking for null.
    syncNow();
}

QWidget* LayoutEditorPage::makeHeader() {
    layoutPicker_ = new QComboBox();
    layoutPicker_->setMaximumWidth(300);
    layoutPicker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* label = new QLabel(text("Layout"));
    label->setBuddy(layoutPicker_);
    layoutPicker_->setAccessibleName(text("Layout"));
    // activated reports the user's choices and not changes made in code, so refilling the picker
    // in sync does not select anything.
    connect(layoutPicker_, &QComboBox::activated, this, [this](int index) {
        if (const auto* chosen = valueAt(layoutValues_, index)) {
            // The zone editor drops its state for the old layout before the new one is shown.
            // select takes its id by value, which matters because its sync replaces layoutValues_,
            // the vector that chosen points into.
            zones_->startAfresh();
            select(*chosen);
        }
    });

    QPushButton* newLayout = menuButton(text("New Layout"), newMenu_);
    newLayout->setIcon(symbolIcon("plus"));
    // The slots keep a reference to their preset, so layoutPresets() has to return data that lives
    // as long as the menu.
    for (const LayoutPreset& preset : layoutPresets())
        connect(newMenu_->addAction(text(preset.item)), &QAction::triggered, this,
                [this, &preset] { create(std::string(preset.name), preset.regions); });
    newMenu_->addSeparator();
    // Kept in a member so that sync can disable it when there is nothing to restore.
    restore_ = newMenu_->addAction(text("Restore Default Layouts"));
    connect(restore_, &QAction::triggered, this, [this] { restoreDefaults(); });
    return widgetRow({label, layoutPicker_, newLayout, nullptr});
}

QWidget* LayoutEditorPage::makeEmptyState() {
    empty_ = new QWidget();
    auto* lines = new QVBoxLayout(empty_);
    lines->setSpacing(8);
    // This stretch and the one after the texts share the spare height equally and hold the message
    // in the middle.
    lines->addStretch(1);
    auto* symbol = new QLabel();
    symbol->setPixmap(symbolIcon("rectangle.dashed").pixmap(44, 44));
    applySecondary(*symbol);
    QLabel* title = plainLabel(text("Choose a layout"));
    applyTitleFont(*title, 1.4);
    QLabel* description =
        plainLabel(text("Create a layout or start with halves, quarters, or thirds in columns or rows."));
    applySecondary(*description);
    for (QLabel* line : {symbol, title, description}) {
        line->setAlignment(Qt::AlignHCenter);
        lines->addWidget(line);
    }
    lines->addStretch(1);
    return empty_;
}

QWidget* LayoutEditorPage::makeColumn(const SettingsContext& context) {
    column_ = new QWidget();
    auto* lines = new QVBoxLayout(column_);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(12);

    name_ = new QLineEdit();
    name_->setPlaceholderText(text("Layout name"));
    name_->setAccessibleName(text("Layout name"));
    name_->setMaximumWidth(240);
    // Every keystroke is a change of its own.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        // textEdited is emitted for typing but not for setText, so the name that sync puts into
        // the field does not come back as an edit.
        editSelected([&](CustomLayout& layout) { layout.name = typed.toStdString(); });
    });
    display_ = new QComboBox();
    display_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    display_->setAccessibleName(text("Display"));
    auto* displayLabel = new QLabel(text("Display"));
    displayLabel->setBuddy(display_);
    connect(display_, &QComboBox::activated, this, [this](int index) {
        // The index is looked up in displayValues_, which sync fills together with the combo box,
        // so both must always be replaced as a pair.
        if (const auto* chosen = valueAt(displayValues_, index))
            chooseDisplay(*chosen);
    });
    QPushButton* actions = menuButton(QString(), actionsMenu_);
    actions->setIcon(symbolIcon("ellipsis.circle"));
    actions->setAccessibleName(text("Layout actions"));
    actions->setToolTip(text("Layout actions"));
    actions->setFlat(true);
    // Covers the commands that are plain methods of the page. Assign Shortcut needs the stored
    // layout as well and so is connected separately.
    const auto item = [this](std::string_view key, void (LayoutEditorPage::*run)()) {
        connect(actionsMenu_->addAction(text(key)), &QAction::triggered, this,
                [this, run] { (this->*run)(); });
    };
    // The action is built from the layout as stored at the click, and nothing is recorded if the
    // layout has gone by then.
    connect(actionsMenu_->addAction(text("Assign Shortcut\u2026")), &QAction::triggered, this, [this] {
        if (const CustomLayout* layout = stored())
            viewState().recording = ShortcutAction::applying(*layout, localizer());
    });
    item("Arrange Layouts\u2026", &LayoutEditorPage::arrange);
    actionsMenu_->addSeparator();
    item("Delete Layout\u2026", &LayoutEditorPage::confirmDelete);
    lines->addWidget(widgetRow({name_, displayLabel, display_, nullptr, actions}));

    // Created before the zone editor because it is passed to that editor's constructor.
    apply_ = button(text("Apply to Windows"));
    applyProminent(*apply_);
    connect(apply_, &QPushButton::clicked, this, [this] {
        if (const CustomLayout* layout = stored())
            coordinator().applyCustom(*layout);
    });
    // Zone changes come back as functions that modify a layout, so they take the same path into
    // the preferences as the name, gap and margin.
    zones_ = new ZoneEditor(
        context, [this](const std::function<void(CustomLayout&)>& change) { editSelected(change); }, apply_);
    lines->addWidget(zones_, 1);
    lines->addWidget(makeDragBox());
    return column_;
}

QWidget* LayoutEditorPage::makeDragBox() {
    auto* box = new TintedBox();
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(9, 9, 9, 9);
    lines->setSpacing(5);
    dragToggle_ = toggle(text("Use zones for drag-to-snap on this display"));
    connect(dragToggle_, &QCheckBox::clicked, this, [this](bool on) {
        // This goes through the coordinator and not editSelected, as the move to another display
        // in chooseDisplay does too.
        if (selection_)
            coordinator().setDragLayout(*selection_, on);
        // A layout that went meanwhile leaves the toggle as the stored value says.
        scheduleSync();
    });
    // The pointer to member lets the gap and the margin share one piece of code. The outer
    // callback copies it, since it runs long after this method has returned.
    const auto range = [this](const RangeSpec& spec, double CustomLayout::*field) {
        return new RangeSetting(spec, localizer(), [this, field](double value) {
            editSelected([&](CustomLayout& layout) { layout.*field = value; });
        });
    };
    gap_ = range(zoneGap, &CustomLayout::gap);
    margin_ = range(displayMargin, &CustomLayout::margin);
    lines->addWidget(dragToggle_, 0, Qt::AlignHCenter);
    lines->addWidget(gap_);
    lines->addWidget(margin_);
    return box;
}

void LayoutEditorPage::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    // The section starts afresh each time it is shown; a window coming back from being minimized
    // is no new showing.
    if (event->spontaneous())
        return;
    // Runs on a real showing only. Passing no id below forgets the earlier choice, so the first
    // layout is selected, or none if the list is empty, and the sync after it shows the result.
    zones_->startAfresh();
    selection_ = selectionOrFirst(std::nullopt, coordinator().preferences().layouts);
    syncNow();
}

// Null when nothing is selected or the selected layout no longer exists, so callers check before
// use. The result points into the preferences and must not be kept across an edit, which may move
// or replace the records.
const CustomLayout* LayoutEditorPage::stored() const {
    return selectedLayout(coordinator().preferences().layouts, selection_);
}

// Finds the layout by id and not by position, so reordering the list cannot send a change to the
// wrong one. Without a selection the change is dropped.
void LayoutEditorPage::editSelected(const std::function<void(CustomLayout&)>& change) {
    if (selection_)
        editById(&Preferences::layouts, *selection_, change);
}

// Syncs at once instead of waiting for a watch, because selection_ is the page's own and no
// watched value changes with it.
void LayoutEditorPage::select(std::optional<UUID> id) {
    selection_ = std::move(id);
    syncNow();
}

void LayoutEditorPage::create(const std::string& name, const std::vector<Rect>& regions) {
    CustomLayout made = newLayout(name, regions);
    // Copied before the layout is moved into the preferences. The selection comes after the edit,
    // so that the sync it starts can find the new layout.
    const UUID id = made.id;
    edit([&](Preferences& preferences) { preferences.layouts.push_back(std::move(made)); });
    select(id);
}

void LayoutEditorPage::restoreDefaults() {
    // The new list is complete before the edit begins, so the edit is a single assignment.
    const std::vector<CustomLayout> restored =
        withDefaultLayoutsRestored(coordinator().preferences().layouts);
    edit([&](Preferences& preferences) { preferences.layouts = restored; });
    // Reads the list again after the edit. The current choice is passed along, so restoring the
    // defaults does not take the user away from the layout being edited.
    select(selectionOrFirst(selection_, coordinator().preferences().layouts));
}

void LayoutEditorPage::chooseDisplay(const std::optional<std::string>& display) {
    const CustomLayout* layout = stored();
    if (!layout || layout->display == display)
        return;
    // Both the id and the stored layout are needed after the edit, but the pointer may be stale by
    // then. The id is therefore copied first and the record looked up again below. Choosing the
    // display the layout already has returned earlier and writes nothing.
    const UUID id = layout->id;
    editSelected([&](CustomLayout& changed) { changed.display = display; });
    // The drag-to-snap layout of its old display becomes that of its new one, read from the record
    // just stored.
    if (const CustomLayout* moved = stored(); moved && moved->useForDrag == true)
        coordinator().setDragLayout(id, true);
}

// At most one sheet is open at a time. It deletes itself on closing, so arrangeSheet_ has to read
// null afterwards for the command to work again.
void LayoutEditorPage::arrange() {
    if (arrangeSheet_)
        return;
    auto* sheet = new ArrangeLayoutsSheet(
        localizer(),
        [this](const std::vector<UUID>& moving, const std::optional<UUID>& before) {
            // The move is applied to the preferences as they are now, not to the list the sheet
            // opened with, so changes made in between are kept.
            const std::vector<CustomLayout> moved =
                movedLayouts(coordinator().preferences().layouts, moving, before);
            edit([&](Preferences& preferences) { preferences.layouts = moved; });
        },
        this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // Gives the sheet its first list; while it stays open, sync passes on every later one.
    sheet->setLayouts(coordinator().preferences().layouts);
    arrangeSheet_ = sheet;
    // Not exec(): the coordinator's loop keeps running while the sheet is open.
    sheet->open();
}

void LayoutEditorPage::confirmDelete() {
    if (deleteDialog_)
        return;
    auto* dialog = new QMessageBox(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The settings window takes no input while the question is open. That matters because
    // deleteSelected reads selection_ only when the answer comes, and the user cannot pick another
    // layout before then.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setIcon(QMessageBox::Warning);
    dialog->setTextFormat(Qt::PlainText);
    dialog->setWindowTitle(text("Delete this layout?"));
    dialog->setText(text("Delete this layout?"));
    QPushButton* confirm = dialog->addButton(text("Delete Layout"), QMessageBox::DestructiveRole);
    QPushButton* cancel = dialog->addButton(QMessageBox::Cancel);
    // Return and Escape both keep the layout.
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    connect(dialog, &QMessageBox::finished, this, [this, dialog, confirm] {
        // Compares the button itself, since the dialog has a custom one. Every other way of
        // closing it leaves the layout in place.
        if (dialog->clickedButton() == confirm)
            deleteSelected();
    });
    deleteDialog_ = dialog;
    dialog->open();
}

// The deleted id is of no use any more, so the choice falls to the first remaining layout.
// Deleting the last one leaves no selection and brings up the empty state.
void LayoutEditorPage::deleteSelected() {
    if (selection_)
        coordinator().deleteLayout(*selection_);
    select(selectionOrFirst(std::nullopt, coordinator().preferences().layouts));
}

// The picker, the restore command and an open sheet concern the whole list and are updated first.
// The rest needs a layout and is skipped without one.
void LayoutEditorPage::sync() {
    const std::vector<CustomLayout>& layouts = coordinator().preferences().layouts;
    layoutValues_ = syncPicker(*layoutPicker_, quillmar::layoutPicker(layouts, selection_, localizer()));
    restore_->setEnabled(canRestoreDefaultLayouts(layouts));
    if (arrangeSheet_)
        arrangeSheet_->setLayouts(layouts);

    const CustomLayout* layout = stored();
    syncVisible(*empty_, !layout);
    syncVisible(*column_, layout != nullptr);
    // Called even with null, before the early return, so the zone editor does not hold on to a
    // layout that has gone.
    zones_->show(layout);
    if (!layout)
        return;
    syncText(*name_, qtText(layout->name));
    displayValues_ =
        syncPicker(*display_, layoutDisplayPicker(*layout, coordinator().displays.get(), localizer()));
    syncChecked(*dragToggle_, layout->useForDrag == true);
    gap_->setValue(layout->gap);
    margin_->setValue(layout->margin);
    // Losing control of windows or starting a command changes only the Apply button here; the
    // layout can still be edited meanwhile.
    const bool trusted = coordinator().trusted.get();
    const bool busy = coordinator().busy.get();
    // The candidates are looked for only when the rest allows applying.
    syncEnabled(*apply_, canApplyLayout(trusted, busy, *layout, true) &&
                             !coordinator().customCandidates(*layout).empty());
}

} // namespace quillmar
