/*
 * Checks the workspace rules and texts as plain function calls on values, without widgets or an
 * application object. The first test covers when saving and restoring are allowed, the others the
 * row contents built from preferences and the shortcut action derived from a workspace.
 */
#include "views/settings/WorkspacesPresenter.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

TEST(WorkspacesPresenter, SavingAndRestoringNeedTrustIdlenessAndForSelectionOnlyASelection) {
    // The first case has an empty selection and may still save, because the selection counts only
    // when selectionOnly is set. The last four each change one input of that case, so each refusal
    // has a single cause.
    const struct {
        const char* name;
        bool trusted, busy, selectionOnly, selectionEmpty, save;
    } cases[] = {
        {"Morning", true, false, false, true, true}, {"  Morning ", true, false, true, false, true},
        {" \n\t", true, false, false, true, false},  {"Morning", false, false, false, true, false},
        {"Morning", true, true, false, true, false}, {"Morning", true, false, true, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canSaveWorkspace(c.name, c.trusted, c.busy, c.selectionOnly, c.selectionEmpty), c.save)
            << c.name << c.trusted << c.busy << c.selectionOnly << c.selectionEmpty;
    EXPECT_TRUE(canRestoreWorkspace(true, false));
    EXPECT_FALSE(canRestoreWorkspace(false, false));
    EXPECT_FALSE(canRestoreWorkspace(true, true));
}

// The counts 5 and 2, 0 and 0, 1 and 1 cover the wording: only exactly one takes the singular, and
// zero is written out in the plural. The list elements are default-made, since just their number
// matters. An empty name stays empty in its row, and rows keep the stored order.
TEST(WorkspacesPresenter, RowsMarkOnlyTheDefaultAndCountWindowsAndDisplays) {
    const Localizer localizer;
    Preferences preferences;
    Workspace morning = Workspace::make("Morning", Tiling::grid, std::nullopt,
                                        std::vector<WindowAssignment>(5), std::vector<DisplayInfo>(2));
    Workspace evening = Workspace::make("", Tiling::grid, std::nullopt, {}, {}, true);
    Workspace night = Workspace::make("Night", Tiling::grid, std::nullopt, std::vector<WindowAssignment>(1),
                                      std::vector<DisplayInfo>(1));
    preferences.workspaces = {morning, evening, night};
    preferences.defaultWorkspace = evening.id;
    EXPECT_EQ(
        workspaceRows(preferences, localizer),
        (std::vector<WorkspaceRow>{{morning.id, "Morning", false, false, "5 saved windows \u00B7 2 displays"},
                                   {evening.id, "", true, true, "0 saved windows \u00B7 0 displays"},
                                   {night.id, "Night", false, false, "1 saved window \u00B7 1 display"}}));
}

TEST(WorkspacesPresenter, TheRestoreActionIsNamedByTheUpperCaseID) {
    const Localizer localizer;
    const Workspace office = Workspace::make("B\u00FCro & Co", Tiling::grid, std::nullopt, {}, {});
    const ShortcutAction action = ShortcutAction::restoring(office, localizer);
    // A UUID is written as 36 characters, 32 digits and 4 hyphens, so the whole id has 46.
    ASSERT_EQ(action.id.size(), std::string("workspace.").size() + 36);
    EXPECT_EQ(action.id, "workspace." + office.id.uuidString());
    // The search starts at 10, the length of "workspace.", because that prefix itself contains the
    // lower-case letters a, c and e.
    EXPECT_EQ(action.id.find_first_of("abcdef", 10), std::string::npos);
    // The ampersand stays single here; an unnamed workspace leaves the title ending in its space.
    EXPECT_EQ(action.title, "Restore B\u00FCro & Co");
    EXPECT_EQ(
        ShortcutAction::restoring(Workspace::make("", Tiling::grid, std::nullopt, {}, {}), localizer).title,
        "Restore ");
}

} // namespace
} // namespace quillmar
