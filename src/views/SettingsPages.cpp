#include "views/SettingsPages.hpp"

#include "models/Titles.hpp"
#include "views/QtText.hpp"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace quillmar {

namespace {

QWidget* placeholderPage(SettingsSection section, const Localizer& localizer) {
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 0, 8, 0);
    auto* label = new QLabel(qtText(title(section, localizer)));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    layout->addWidget(label);
    return page;
}

} // namespace

QWidget* makeSettingsPage(SettingsSection section, CoordinatorPort&, const Localizer& localizer) {
    // One case per section as its page is built.
    return placeholderPage(section, localizer);
}

} // namespace quillmar
