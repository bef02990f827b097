/*
 * Carries values between the coordinator's preferences and a page's widgets. Notifications go
 * through sync_, which calls runSync() and so the derived page's sync(); user changes go through
 * edit() to the coordinator. Each field helper registers both directions at once, and syncFields()
 * replays the showing half for a page that calls it from its sync().
 */
#include "views/settings/SettingsPage.hpp"

#include "models/TextArgument.hpp"
#include "views/QtText.hpp"
#include "views/settings/RangeSetting.hpp"

#include <QCheckBox>
#include <QVBoxLayout>

namespace quillmar {

SettingsPage::SettingsPage(const SettingsContext& context, QWidget* parent)
    : QWidget(parent), context_(context), sync_(*this, [this] { runSync(); }) {
    groups_ = new QVBoxLayout(this);
    groups_->setContentsMargins(0, 0, 0, 12);
    groups_->setSpacing(14);
    // Takes the spare height, so the groups stay at the top of a tall page.
    groups_->addStretch(1);
}

QString SettingsPage::text(std::string_view key) const {
    return qtText(localizer().text(key));
}

QString SettingsPage::text(std::string_view key, std::initializer_list<std::string_view> arguments) const {
    return qtText(withTexts(localizer().text(key), arguments));
}

// The published value is ignored: the notification only schedules a sync, which reads the
// preferences afresh when it runs.
void SettingsPage::watchPreferences() {
    sync_.watch(coordinator().observePreferences([this](const Preferences&) { scheduleSync(); }));
}

void SettingsPage::edit(const std::function<void(Preferences&)>& change) {
    if (syncing_)
        return;
    coordinator().updatePreferences(change);
}

FormGroup& SettingsPage::addGroup(std::string_view headerKey) {
    auto* group = new FormGroup(headerKey.empty() ? QString() : text(headerKey));
    // Before the closing stretch.
    groups_->insertWidget(groups_->count() - 1, group);
    return *group;
}

// The member pointer is captured by value in both lambdas, so one helper serves any bool field.
// The box must live as long as the page, because fieldSyncs_ keeps its plain pointer.
QCheckBox* SettingsPage::addFieldToggle(FormGroup& group, std::string_view key, bool Preferences::*field) {
    QCheckBox* box = toggle(text(key));
    group.addRow(box);
    connect(box, &QCheckBox::clicked, this,
            [this, field](bool on) { edit([field, on](Preferences& p) { p.*field = on; }); });
    fieldSyncs_.push_back([box, field](const Preferences& p) { syncChecked(*box, p.*field); });
    return box;
}

RangeSetting* SettingsPage::addFieldRange(FormGroup& group, const RangeSpec& spec,
                                          double Preferences::*field) {
    auto* row = new RangeSetting(spec, localizer(), [this, field](double value) {
        edit([field, value](Preferences& p) { p.*field = value; });
    });
    group.addRow(row);
    fieldSyncs_.push_back([row, field](const Preferences& p) { row->setValue(p.*field); });
    return row;
}

void SettingsPage::syncFields() {
    const Preferences& p = coordinator().preferences();
    for (const auto& show : fieldSyncs_)
        show(p);
}

// While the flag is set, edit() drops changes, so a widget that signals during sync() cannot write
// the shown value back.
void SettingsPage::runSync() {
    syncing_ = true;
    sync();
    syncing_ = false;
}

} // namespace quillmar
