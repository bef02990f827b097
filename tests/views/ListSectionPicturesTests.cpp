/*
 * Opens three list sections of the settings over populated data, puts each into a state worth
 * seeing, checks a few of its widgets, and saves pictures of it. State is changed through the
 * coordinator and followed by settle(), so that the rows exist and are current before they are
 * read or drawn.
 */
#include "views/PopulatedSettings.hpp"
#include "views/settings/ApplicationsPage.hpp"
#include "views/settings/GroupsPage.hpp"
#include "views/settings/WorkspacesPage.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillmar::testing {
namespace {

// The Applications, Window Groups and Workspaces sections over the busy desktop: each as the window
// shows it, and its whole form, which is taller than the window.
struct ListSectionPictures : PopulatedSettings {
    // The section's page by its type; the pages declare no meta-object, so findChild cannot tell
    // them from any other widget.
    template <class Page>
    Page& sectionPage(SettingsSection section) {
        // Searches below the section's widget, which is the scroll area around the page, and takes
        // the first descendant of the wanted type.
        for (QWidget* widget : page(section).findChildren<QWidget*>())
            if (auto* found = dynamic_cast<Page*>(widget))
                return *found;
        throw std::logic_error("no such page");
    }
    void pictures(SettingsSection section, const std::string& name) {
        picture(name);
        // A scroll area shows just a part of its content. Its inner widget is the whole form, so
        // grabbing that one also gets the rows scrolled out of sight.
        auto* scroll = qobject_cast<QScrollArea*>(&page(section));
        ASSERT_TRUE(scroll);
        // Relative to the test program's own folder. Saving an image does not create folders, so
        // this one must exist by now.
        const QString folder = QCoreApplication::applicationDirPath() + "/../artefacts";
        scroll->widget()->grab().save(folder + "/" + QString::fromStdString(name) + "-form.png");
    }
};

TEST_F(ListSectionPictures, Applications) {
    AppCoordinator& app = open(SettingsSection::applications);
    app.updatePreferences([](Preferences& p) {
        p.excluded = {"test.app103", "Org.gnome.Nautilus"};
        p.floating = {"XTerm"};
    });
    settle();
    auto& applications = sectionPage<ApplicationsPage>(SettingsSection::applications);
    const auto& rules = app.preferences().rules;
    // Guards the fixed indexes below, which reach up to rules[2].
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(applications.ruleEditor(rules[0].id)->regionPicker().currentText(), "Left Half");
    EXPECT_EQ(applications.ruleEditor(rules[2].id)->displayPicker().currentText(), "Disconnected display");
    EXPECT_EQ(applications.ruleEditor(rules[1].id)->titleField().text(), "Notes");
    pictures(SettingsSection::applications, "applications");
}

TEST_F(ListSectionPictures, WindowGroups) {
    AppCoordinator& app = open(SettingsSection::windows);
    // Selects one window, so the picture has a ticked row and the check below has something to
    // find.
    app.selection = std::unordered_set<WindowID>{app.windows.get()[0].id};
    settle();
    auto& groups = sectionPage<GroupsPage>(SettingsSection::windows);
    EXPECT_EQ(groups.windowRows().size(), app.windows->size());
    EXPECT_TRUE(groups.windowRow(app.windows.get()[0].id)->selected->isChecked());
    for (const WindowGroup& group : app.groups.get())
        EXPECT_TRUE(groups.groupRow(group.id)) << group.name;
    pictures(SettingsSection::windows, "window-groups");
}

TEST_F(ListSectionPictures, Workspaces) {
    AppCoordinator& app = open(SettingsSection::workspaces);
    // Makes the second workspace the default. Its star must show while that of the first stays
    // hidden.
    app.updatePreferences([](Preferences& p) { p.defaultWorkspace = p.workspaces[1].id; });
    settle();
    auto& workspaces = sectionPage<WorkspacesPage>(SettingsSection::workspaces);
    const auto& stored = app.preferences().workspaces;
    EXPECT_EQ(workspaces.row(stored[1].id)->name->text(), "Mail & chat");
    EXPECT_FALSE(workspaces.row(stored[1].id)->star->isHidden());
    EXPECT_TRUE(workspaces.row(stored[0].id)->star->isHidden());
    pictures(SettingsSection::workspaces, "workspaces");
}

} // namespace
} // namespace quillmar::testing
