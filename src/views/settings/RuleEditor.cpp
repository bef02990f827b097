/*
 * Builds the widgets of one placement rule once, then refreshes them in place whenever sync() is
 * given the stored rule. A user's change goes the other way: the widget's signal wraps it in a
 * small function on a PlacementRule, and edit() passes that with the current id_ to the owner's
 * callback, so nothing here stores the rule. The two pickers depend on sync() having run, because
 * it fills the value lists that turn a chosen index back into a display or region.
 */
#include "views/settings/RuleEditor.hpp"

#include "models/Localizer.hpp"
#include "views/QtText.hpp"
#include "views/SymbolIcon.hpp"
#include "views/settings/PickerSync.hpp"
#include "views/settings/RulePresenter.hpp"
#include "views/settings/SettingsForm.hpp"
#include "views/settings/SyncWidgets.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillmar {

namespace {

QToolButton* iconButton(std::string_view symbol, const QString& title) {
    auto* made = new QToolButton();
    made->setIcon(symbolIcon(symbol));
    made->setAutoRaise(true);
    made->setAccessibleName(title);
    made->setToolTip(title);
    return made;
}

} // namespace

// The fields start empty and show a rule only after the first sync(). The localizer is kept by
// reference and read again in each sync(), so it must outlive the editor.
RuleEditor::RuleEditor(UUID id, RuleEditorActions actions, const Localizer& localizer, QWidget* parent)
    : QWidget(parent), id_(id), actions_(std::move(actions)), localizer_(localizer) {
    const auto text = [&](std::string_view key) { return qtText(localizer_.text(key)); };

    bundle_ = new QLineEdit();
    bundle_->setPlaceholderText(text("firefox"));
    moveUp_ = iconButton("arrow.up", text("Move rule up"));
    delete_ = iconButton("trash", text("Delete rule"));
    title_ = new QLineEdit();
    title_->setPlaceholderText(text("Any title"));
    display_ = new QComboBox();
    region_ = new QComboBox();
    enabled_ = toggle(text("Enabled"));
    floating_ = toggle(text("Floating"));
    excluded_ = toggle(text("Exclude"));

    divider_ = new QFrame();
    divider_->setFrameShape(QFrame::HLine);
    divider_->setFrameShadow(QFrame::Sunken);
    // Every editor is as tall as the others, the first one's hidden line included.
    QSizePolicy keepsItsPlace = divider_->sizePolicy();
    keepsItsPlace.setRetainSizeWhenHidden(true);
    divider_->setSizePolicy(keepsItsPlace);
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 4, 0, 4);
    lines->setSpacing(9);
    lines->addWidget(divider_);
    QWidget* first = labelledRow(text("Window class"), bundle_);
    first->layout()->addWidget(moveUp_);
    first->layout()->addWidget(delete_);
    lines->addWidget(first);
    // The fields below end where the identifier field ends, left of its two buttons.
    const int spacing = first->layout()->spacing();
    // Two gaps are counted because the row puts one before each button. With buttons 24 wide and a
    // spacing of 6, the margin is 24 + 24 + 12 = 60.
    const int buttons = moveUp_->sizeHint().width() + delete_->sizeHint().width() + 2 * spacing;
    for (QWidget* row :
         {labelledRow(text("Window title contains"), title_),
          labelledRow(text("Preferred display"), display_), labelledRow(text("Region"), region_)}) {
        // The margin is physical right, in the order left, top, right, bottom, and narrows the
        // whole row so that its control stops short of the edge.
        row->layout()->setContentsMargins(0, 0, buttons, 0);
        lines->addWidget(row);
    }
    lines->addWidget(widgetRow({enabled_, floating_, excluded_}));
    for (QLineEdit* field : {bundle_, title_})
        field->setMinimumWidth(260);

    // Every keystroke is a change of its own.
    connect(bundle_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        // The change borrows `typed`, which lives only as long as this signal, so the edit
        // callback has to run it before returning and not keep it for later.
        edit([&](PlacementRule& rule) { rule.bundle = typed.toStdString(); });
    });
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        edit([&](PlacementRule& rule) { rule.titleContains = typed.toStdString(); });
    });
    // The signal gives only an index, which is looked up in the values stored by the last sync().
    // The bounds check also covers the time before the first sync(), when the list is empty and a
    // choice writes nothing.
    connect(display_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < displayValues_.size())
            edit(
                [&](PlacementRule& rule) { rule.display = displayValues_[static_cast<std::size_t>(index)]; });
    });
    connect(region_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < regionValues_.size())
            edit([&](PlacementRule& rule) { rule.region = regionValues_[static_cast<std::size_t>(index)]; });
    });
    // Qt emits clicked for a user's action but not for setChecked(), so showing a stored value
    // does not come back as an edit. The same holds for textEdited and activated above.
    connect(enabled_, &QCheckBox::clicked, this,
            [this](bool on) { edit([&](PlacementRule& rule) { rule.enabled = on; }); });
    connect(floating_, &QCheckBox::clicked, this,
            [this](bool on) { edit([&](PlacementRule& rule) { rule.floating = on; }); });
    connect(excluded_, &QCheckBox::clicked, this,
            [this](bool on) { edit([&](PlacementRule& rule) { rule.excluded = on; }); });
    // id_ is read at the moment of the click, so after bind() the same button acts on the newly
    // bound rule without being connected again.
    connect(moveUp_, &QToolButton::clicked, this, [this] { actions_.moveUp(id_); });
    connect(delete_, &QToolButton::clicked, this, [this] { actions_.remove(id_); });
}

// Must follow bind() when the editor is handed to another rule, since bind() changes only the id
// and leaves the old rule's values on screen. canMoveUp also serves as the sign that this is not
// the first rule.
void RuleEditor::sync(const PlacementRule& rule, bool canMoveUp, const std::vector<DisplayInfo>& displays) {
    syncText(*bundle_, qtText(rule.bundle));
    syncText(*title_, qtText(rule.titleContains));
    // The qualified name is needed because the member displayPicker() hides the free function. The
    // returned values replace the old list together with the entries, so an index keeps its
    // meaning when displays come or go.
    displayValues_ = syncPicker(*display_, quillmar::displayPicker(rule, displays, localizer_));
    regionValues_ = syncPicker(*region_, quillmar::regionPicker(rule.region, localizer_));
    syncEnabled(*moveUp_, canMoveUp);
    // A line between rules: above every rule but the first.
    syncVisible(*divider_, canMoveUp);
    syncChecked(*enabled_, rule.enabled);
    syncChecked(*floating_, rule.floating);
    syncChecked(*excluded_, rule.excluded);
}

} // namespace quillmar
