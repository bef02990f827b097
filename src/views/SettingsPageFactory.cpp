/*
 * Maps a settings section to a newly allocated page widget made with the given context. No parent
 * is passed, so the caller takes the widget over; SettingsWindow does so by putting it in a
 * layout. The switch has no default, so a compiler that warns about unhandled enumerators points
 * here when a section is added.
 */
#include "views/SettingsPageFactory.hpp"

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

#include <QWidget>

namespace quillmar {

QWidget* makeSettingsPage(SettingsSection section, const SettingsContext& context) {
    switch (section) {
    case SettingsSection::general:
        return new GeneralPage(context);
    case SettingsSection::snapping:
        return new SnappingPage(context);
    // Section and page names differ in places: layouts opens TilingPage, and windows opens
    // GroupsPage.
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
    }
    // Not a section: SettingsWindow asks only for the rows of its list.
    return new QWidget();
}

} // namespace quillmar
