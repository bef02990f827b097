/*
 * Drives the groups page over a fake coordinator that holds the state and records the commands it
 * receives. A test changes that state, calls settle() and checks the widgets; in the other
 * direction it clicks and checks the recorded calls, ids and names. Rows are tied to window and
 * group ids, which lets a test check that the right target was sent.
 */
#include "views/settings/GroupsPage.hpp"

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

// The id is random, so two calls with the same arguments give two different windows. The bundle
// carries a "test." prefix, and a saved assignment must use that form to match.
ManagedWindow window(std::int32_t pid, std::string application, std::string title) {
    ManagedWindow made;
    made.id = WindowID{pid, UUID::random()};
    made.application = application;
    made.bundle = "test." + application;
    made.title = std::move(title);
    made.frame = Rect(10, 10, 640, 480);
    made.display = "1";
    made.movable = true;
    return made;
}

using GroupsPageTest = PageOverFake<GroupsPage>;

// Rows are given out of order on purpose: "Zed" comes before "alpha" because upper case sorts
// first, and the minimized window gets no row.
TEST_F(GroupsPageTest, WindowRowsInOrderWithTheirTogglesAndFloatButtons) {
    ManagedWindow hidden = window(1, "Aardvark", "hidden");
    hidden.minimized = true;
    const ManagedWindow untitled = window(2, "Zed", "");
    const ManagedWindow alpha = window(3, "alpha", "Budget & <b>forecast</b>");
    coordinator.windows = {alpha, hidden, untitled};
    GroupsPage& groups = page();
    const auto& rows = groups.windowRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].first, untitled.id);
    EXPECT_EQ(rows[1].first, alpha.id);
    EXPECT_TRUE(groups.emptyText().isHidden());
    WindowRowView& first = *rows[0].second;
    EXPECT_EQ(first.selected->text(), "Untitled Window");
    EXPECT_EQ(first.selected->accessibleName(), "Zed, Untitled Window");
    EXPECT_EQ(first.detail->text(), "Zed \u00B7 640 \u00D7 480 px");
    // In button text Qt reads a single & as a shortcut mark, so a literal one has to be doubled.
    EXPECT_EQ(rows[1].second->selected->text(), "Budget && <b>forecast</b>"); // shown as it stands

    // The click changes the coordinator's selection; a second click takes the same window out
    // again.
    rows[1].second->selected->click();
    EXPECT_EQ(coordinator.selection.get(), (std::unordered_set<WindowID>{alpha.id}));
    settle();
    EXPECT_TRUE(rows[1].second->selected->isChecked());
    rows[1].second->selected->click();
    EXPECT_TRUE(coordinator.selection->empty());

    EXPECT_EQ(first.floatButton->text(), "Float");
    first.floatButton->click();
    EXPECT_EQ(coordinator.floatingToggles, (std::vector<WindowID>{untitled.id}));

    // A saved floating window matched by a live one turns its button into "Stop Floating".
    coordinator.updatePreferences([&](Preferences& p) {
        // The saved frame is empty and differs from the live one, so the match cannot depend on
        // it.
        p.floatingWindows = {WindowAssignment{alpha.bundle, alpha.title, std::nullopt, "1", Rect()}};
    });
    settle();
    EXPECT_EQ(rows[1].second->floatButton->text(), "Stop Floating");
    EXPECT_EQ(first.floatButton->text(), "Float");

    // Only ineligible windows left: no row, and the text that says so.
    coordinator.windows = {hidden};
    settle();
    EXPECT_TRUE(groups.windowRows().empty());
    EXPECT_FALSE(groups.emptyText().isHidden());
}

// Takes away one condition at a time: first the name is only white space, then trust is missing,
// then there are no windows to act on.
TEST_F(GroupsPageTest, CreateNeedsANameTrustAndActionWindowsAndSendsTheTrimmedName) {
    GroupsPage& groups = page();
    typeText(groups.nameField(), "   ");
    coordinator.actionList = {window(1, "Gedit", "Notes")};
    settle();
    EXPECT_FALSE(groups.createButton().isEnabled());
    groups.nameField().clear();
    typeText(groups.nameField(), "  Writing ");
    // No settle() is needed here, because typing updates the button directly.
    EXPECT_TRUE(groups.createButton().isEnabled());
    coordinator.trusted = false;
    settle();
    EXPECT_FALSE(groups.createButton().isEnabled());
    coordinator.trusted = true;
    coordinator.actionList = {};
    // Busy stays set to the end of the test, so the button that is enabled below also proves that
    // it is ignored.
    coordinator.busy = true; // a running placement does not matter to "Create"
    settle();
    EXPECT_FALSE(groups.createButton().isEnabled());
    coordinator.actionList = {window(1, "Gedit", "Notes")};
    // An empty selection does not block creating; what counts is the list of action windows.
    coordinator.selection = std::unordered_set<WindowID>{};
    settle();
    ASSERT_TRUE(groups.createButton().isEnabled());

    groups.createButton().click();
    EXPECT_EQ(coordinator.names, (std::vector<std::string>{"Writing"}));
    EXPECT_EQ(groups.nameField().text(), "");
    // The draft is also kept in the view state, so both copies have to be emptied after creating.
    EXPECT_EQ(state.groupName, "");
    EXPECT_FALSE(groups.createButton().isEnabled());
}

TEST_F(GroupsPageTest, GroupMenusRunTheirCommandOnTheirGroupAndAreDisabledWhileBusy) {
    const WindowID member{1, UUID::random()};
    // The first group stores a frame for one member and the second stores none, which decides
    // whether "Restore Frames" is enabled.
    const WindowGroup stack{
        UUID::random(), "Stack", {member, WindowID{2, UUID::random()}}, {{member, Rect()}}, 0};
    const WindowGroup named{UUID::random(), "Writing & notes", {member}, {}, 1};
    coordinator.groups = {stack, named};
    coordinator.windows = {window(1, "Gedit", "Notes")};
    GroupsPage& groups = page();
    GroupRowView& second = *groups.groupRow(named.id);
    EXPECT_EQ(second.name->text(), "Writing & notes");
    EXPECT_EQ(second.count->text(), "1 window");
    QStringList titles;
    for (QAction* action : second.menu->actions())
        titles.push_back(action->text());
    EXPECT_EQ(titles, (QStringList{"Select Members", "Activate", "Stack", "Cascade", "Restore Frames",
                                   "Delete Group"}));
    EXPECT_FALSE(menuItem(*second.menu, "Restore Frames")->isEnabled());
    EXPECT_TRUE(menuItem(*groups.groupRow(stack.id)->menu, "Restore Frames")->isEnabled());

    for (const char* title : {"Select Members", "Activate", "Stack", "Cascade", "Delete Group"})
        menuItem(*second.menu, title)->trigger();
    // Restoring selects the group first and then unstacks. The fake records no id for unstack,
    // which is why seven calls leave six ids.
    menuItem(*groups.groupRow(stack.id)->menu, "Restore Frames")->trigger();
    EXPECT_EQ(coordinator.calls,
              (std::vector<std::string>{"selectGroup", "activateGroup", "arrange(stack)", "arrange(cascade)",
                                        "deleteGroup", "selectGroup", "unstack"}));
    EXPECT_EQ(coordinator.ids,
              (std::vector<UUID>{named.id, named.id, named.id, named.id, named.id, stack.id}));

    // Busy blocks only the group commands; selecting and floating windows stay possible.
    coordinator.busy = true;
    settle();
    EXPECT_FALSE(second.actions->isEnabled());
    EXPECT_TRUE(groups.windowRows()[0].second->selected->isEnabled());
    EXPECT_TRUE(groups.windowRows()[0].second->floatButton->isEnabled());

    coordinator.groups = {named};
    settle();
    EXPECT_EQ(groups.groupRow(stack.id), nullptr);
    // Removing one group must leave the row of the other as the same object, so the reference
    // taken above is still good.
    EXPECT_EQ(groups.groupRow(named.id), &second);
}

} // namespace
} // namespace quillmar::testing
