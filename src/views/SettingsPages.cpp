/*
 * Chooses the widget for a settings section, with a fallback for values that have no case of their
 * own. A section with a case gets a new page made from the whole context, while the fallback needs
 * only its localizer. Each call allocates a new widget and passes no parent, so the caller must
 * take ownership.
 */
#include "views/SettingsPages.hpp"

#include "models/Titles.hpp"
#include "views/QtText.hpp"
#include "views/settings/AboutPage.hpp"
#include "views/settings/AppearancePage.hpp"
#include "views/settings/ApplicationsPage.hpp"
#include "views/settings/GeneralPage.hpp"
#include "views/settings/GroupsPage.hpp"
#include "views/settings/LayoutEditorPage.hpp"
#include "views/settings/ShortcutsPage.hpp"
#include "views/settings/SnappingPage.hpp"
#include "views/settings/TilingPage.hpp"
#include "views/settings/WorkspacesPage.hpp"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace quillmar {

namespace {

QWidget* placeholderPage(SettingsSection section, const Localizer& localizer) {
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(qtText(title(section, localizer)));
    // Keeps a title with markup characters from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    // A disabled label draws in the palette's disabled colours, which greys the title.
    label->setEnabled(false);
    // Adding the label makes it a child of the page, so deleting the page frees both.
    layout->addWidget(label);
    return page;
}

} // namespace

QWidget* makeSettingsPage(SettingsSection section, const SettingsContext& context) {
    // One case per section as its page is built.
    switch (section) {
    case SettingsSection::general:
        return new GeneralPage(context);
    case SettingsSection::snapping:
        return new SnappingPage(context);
    case SettingsSection::layouts:
        return new TilingPage(context);
    case SettingsSection::editor:
        return new LayoutEditorPage(context);
    case SettingsSection::shortcuts:
        return new ShortcutsPage(context);
    case SettingsSection::applications:
        return new ApplicationsPage(context);
    case SettingsSection::windows:
        return new GroupsPage(context);
    case SettingsSection::workspaces:
        return new WorkspacesPage(context);
    case SettingsSection::appearance:
        return new AppearancePage(context);
    case SettingsSection::about:
        return new AboutPage(context);
    // A section added without a case lands here at run time, and the default keeps the usual
    // compiler warning about unhandled enumerators silent.
    default:
        return placeholderPage(section, context.localizer);
    }
}

} // namespace quillmar
