/*
 * Drives the workspaces settings page through its own widgets and checks what reaches a fake
 * coordinator. Clicks and typed keys go in at the page; the results are read back from the
 * coordinator's stored preferences, its recorded calls and the page state. Changes made directly
 * on the coordinator are followed by settle() before the widgets are checked, while the effects of
 * typing and clicking the page's own controls are mostly checked at once.
 */
#include "views/settings/WorkspacesPage.hpp"

#include "views/PageOverFake.hpp"

#include "views/Typing.hpp"
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

// Expectations read the stored list rather than the row widgets, so they prove that an edit was
// written and not merely displayed.
struct WorkspacesPageTest : PageOverFake<WorkspacesPage> {
    const std::vector<Workspace>& stored() const { return coordinator.preferences().workspaces; }
};

TEST_F(WorkspacesPageTest, SavingNeedsANameTrustIdlenessAndForSelectedWindowsASelection) {
    WorkspacesPage& workspaces = page();
    EXPECT_FALSE(workspaces.emptyText().isHidden());
    typeText(workspaces.nameField(), "   ");
    EXPECT_FALSE(workspaces.saveButton().isEnabled());
    // Typing adds to the three spaces already there, so the field holds "   Morning ". The saved
    // name expected below is "Morning", without the outer spaces.
    typeText(workspaces.nameField(), "Morning ");
    EXPECT_TRUE(workspaces.saveButton().isEnabled());

    workspaces.selectionOnlyToggle().click();
    EXPECT_FALSE(workspaces.saveButton().isEnabled()); // nothing selected
    coordinator.selection = {WindowID{1, UUID::random()}};
    settle();
    EXPECT_TRUE(workspaces.saveButton().isEnabled());
    // One condition fails at a time: first no trust while idle, then trust while busy. The last
    // pass leaves trust granted, so only busy has to be reset afterwards.
    for (const auto& [trusted, busy] : {std::pair{false, false}, std::pair{true, true}}) {
        coordinator.trusted = trusted;
        coordinator.busy = busy;
        settle();
        EXPECT_FALSE(workspaces.saveButton().isEnabled());
    }
    coordinator.busy = false;
    settle();

    workspaces.saveButton().click();
    EXPECT_EQ(coordinator.calls.back(), "saveWorkspace(selected)");
    EXPECT_EQ(coordinator.names, (std::vector<std::string>{"Morning"}));
    EXPECT_EQ(workspaces.nameField().text(), "");
    EXPECT_TRUE(workspaces.selectionOnlyToggle().isChecked()); // kept after saving
    EXPECT_TRUE(state.workspaceSelectionOnly);
    // The selection and the trust still stand; the emptied name alone disables the button.
    EXPECT_FALSE(workspaces.saveButton().isEnabled());
}

TEST_F(WorkspacesPageTest, RowsEditTheirWorkspaceByIDAndKeepTheNameFieldsFocus) {
    Workspace writing = Workspace::make("Writing", Tiling::columns, std::nullopt,
                                        std::vector<WindowAssignment>(5), std::vector<DisplayInfo>(2));
    Workspace mail = Workspace::make("Mail", Tiling::grid, std::nullopt, {}, {});
    // Seeded before the page is first asked for, so its rows can be looked up without a settle().
    coordinator.seed([&] {
        Preferences p;
        p.workspaces = {writing, mail};
        p.defaultWorkspace = writing.id;
        return p;
    }());
    coordinator.trusted = false; // renaming, the launch switch and the menu work without trust
    WorkspacesPage& workspaces = page();
    WorkspaceRowView& second = *workspaces.row(mail.id);
    EXPECT_TRUE(workspaces.emptyText().isHidden());
    EXPECT_EQ(workspaces.row(writing.id)->counts->text(), "5 saved windows \u00B7 2 displays");
    EXPECT_FALSE(workspaces.row(writing.id)->star->isHidden());
    EXPECT_TRUE(second.star->isHidden());
    EXPECT_FALSE(second.restore->isEnabled());

    // Another workspace goes in front while the user types: the keystrokes still rename this one.
    second.name->setFocus();
    typeKey(*second.name, 'X');
    // The insertion moves Mail from index 1 to index 2. A row that remembered its index would now
    // rename Writing, and a rebuilt row would lose the focus and leave the reference to it
    // dangling.
    coordinator.updatePreferences([](Preferences& p) {
        p.workspaces.insert(p.workspaces.begin(),
                            Workspace::make("Copy", Tiling::grid, std::nullopt, {}, {}));
    });
    settle();
    typeKey(*second.name, 'Y');
    settle();
    ASSERT_EQ(stored().size(), 3u);
    EXPECT_EQ(stored()[2].id, mail.id);
    EXPECT_EQ(stored()[2].name, "MailXY");
    EXPECT_EQ(stored()[1].name, "Writing");
    EXPECT_EQ(workspaces.row(mail.id), &second);
    EXPECT_TRUE(second.name->hasFocus());
    // One save for X, one for the insertion and one for Y; seeding does not count. The launch
    // switch and the two default choices below bring it to six.
    EXPECT_EQ(saves(), 3);

    second.launchMissing->click();
    EXPECT_TRUE(stored()[2].launchMissing);
    menuItem(*second.menu, "Set as Default")->trigger();
    settle();
    EXPECT_EQ(coordinator.preferences().defaultWorkspace, mail.id);
    EXPECT_FALSE(second.star->isHidden());
    EXPECT_TRUE(workspaces.row(writing.id)->star->isHidden());
    menuItem(*second.menu, "Set as Default")->trigger(); // written again although it already is the default
    EXPECT_EQ(saves(), 6);

    menuItem(*second.menu, "Assign Shortcut\u2026")->trigger();
    ASSERT_TRUE(state.recording.get());
    EXPECT_EQ(state.recording.get()->id, "workspace." + mail.id.uuidString());
    EXPECT_EQ(state.recording.get()->title, "Restore MailXY");
    // The fake keeps the workspace on Delete, so the row can still be used for the restore below.
    menuItem(*second.menu, "Duplicate")->trigger();
    menuItem(*second.menu, "Delete")->trigger();
    EXPECT_EQ(coordinator.workspaces.back().name, "MailXY"); // the stored record at the press
    EXPECT_EQ(coordinator.ids, (std::vector<UUID>{mail.id}));

    coordinator.trusted = true;
    settle();
    ASSERT_TRUE(second.restore->isEnabled());
    second.restore->click();
    EXPECT_EQ(coordinator.calls.back(), "restore");
    EXPECT_EQ(coordinator.workspaces.back().id, mail.id);

    // Once the stored workspace is gone its row goes too, so the reference to that row must not be
    // used after this settle().
    coordinator.updatePreferences([&](Preferences& p) {
        std::erase_if(p.workspaces, [&](const Workspace& w) { return w.id == mail.id; });
    });
    settle();
    EXPECT_EQ(workspaces.row(mail.id), nullptr);
}

} // namespace
} // namespace quillmar::testing
