#include "views/settings/SettingsPage.hpp"

#include "models/TextArgument.hpp"
#include "views/QtText.hpp"

#include <QVBoxLayout>

namespace quillmar {

SettingsPage::SettingsPage(const SettingsContext& context, QWidget* parent)
    : QWidget(parent), context_(context), sync_(*this, [this] { runSync(); }) {
    groups_ = new QVBoxLayout(this);
    groups_->setContentsMargins(0, 0, 0, 12);
    groups_->setSpacing(14);
    groups_->addStretch(1);
}

QString SettingsPage::text(std::string_view key) const {
    return qtText(localizer().text(key));
}

QString SettingsPage::text(std::string_view key, std::initializer_list<std::string_view> arguments) const {
    return qtText(withTexts(localizer().text(key), arguments));
}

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

void SettingsPage::runSync() {
    syncing_ = true;
    sync();
    syncing_ = false;
}

} // namespace quillmar
