/*
 * Tables of inputs and expected results for the plain functions behind five settings pages. Each
 * function gets simple values, such as permissions, stored choices or error texts, and returns
 * what its page shows, so no application or widget is needed. The cases favour combinations in
 * which one input decides whether another matters, and inputs that are missing or match nothing.
 */
#include "views/settings/AboutPresenter.hpp"
#include "views/settings/GeneralPresenter.hpp"
#include "views/settings/ShortcutsPresenter.hpp"
#include "views/settings/SnappingPresenter.hpp"
#include "views/settings/TilingPresenter.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

TEST(GeneralPresenter, RowsFollowTrustCaptureAndTheLoginItem) {
    // The two permissions are independent: lacking one raises only its own missing flag. A login
    // item that still requires approval counts as on and adds the hint, while one that is not
    // found counts as off without a hint. Fields left out of an initialiser keep the defaults of
    // GeneralInputs.
    const struct {
        GeneralInputs in;
        std::string_view accessibility, screenRecording;
        bool hintsAndRequests, reopenAndRequest, loginOn, approvalHint;
    } cases[] = {
        {{.trusted = false, .screenCaptureGranted = true},
         "Allow Quillmar to control windows",
         "Previews and thumbnails are enabled",
         true,
         false,
         false,
         false},
        {{.trusted = true, .screenCaptureGranted = false},
         "Window control is enabled",
         "Allow Screen Recording for previews and thumbnails",
         false,
         true,
         false,
         false},
        {{.trusted = true, .screenCaptureGranted = true, .loginStatus = LoginItemStatus::enabled},
         "Window control is enabled",
         "Previews and thumbnails are enabled",
         false,
         false,
         true,
         false},
        {{.trusted = true, .screenCaptureGranted = true, .loginStatus = LoginItemStatus::requiresApproval},
         "Window control is enabled",
         "Previews and thumbnails are enabled",
         false,
         false,
         true,
         true},
        {{.trusted = true, .screenCaptureGranted = true, .loginStatus = LoginItemStatus::notFound},
         "Window control is enabled",
         "Previews and thumbnails are enabled",
         false,
         false,
         false,
         false},
    };
    for (const auto& c : cases) {
        const GeneralRows rows = generalRows(c.in);
        SCOPED_TRACE(std::string(c.accessibility) + " / " + std::string(c.screenRecording));
        EXPECT_EQ(rows.accessibility.text, c.accessibility);
        // Colour and symbol are not listed in the table because they follow the permission
        // directly.
        EXPECT_EQ(rows.accessibility.green, c.in.trusted);
        EXPECT_EQ(rows.accessibility.symbol, c.in.trusted ? "checkmark.circle.fill" : "hand.raised");
        EXPECT_EQ(rows.screenRecording.text, c.screenRecording);
        EXPECT_EQ(rows.screenRecording.symbol,
                  c.in.screenCaptureGranted ? "checkmark.circle.fill" : "rectangle.dashed.badge.record");
        EXPECT_EQ(rows.accessibilityMissing, c.hintsAndRequests);
        EXPECT_EQ(rows.screenRecordingMissing, c.reopenAndRequest);
        EXPECT_EQ(rows.loginOn, c.loginOn);
        EXPECT_EQ(rows.approvalHint, c.approvalHint);
    }
}

TEST(GeneralPresenter, HintsForTheDefaultWorkspaceTheIconsAndThePages) {
    // The workspace hint needs restoring at launch switched on and no default chosen. The shortcut
    // hint appears when neither icon offers a way back, and a Dock icon counts only where there is
    // a Dock. The rows about workspaces leave the icons at their defaults, which must not raise
    // the shortcut hint.
    const struct {
        GeneralInputs in;
        bool defaultWorkspaceHint, shortcutHint;
    } cases[] = {
        {{.restoreAtLaunch = true, .hasDefaultWorkspace = false}, true, false},
        {{.restoreAtLaunch = true, .hasDefaultWorkspace = true}, false, false}, // even a deleted one
        {{.restoreAtLaunch = false, .hasDefaultWorkspace = false}, false, false},
        {{.showMenu = false, .showDock = false}, false, true},
        // No Dock on this desktop: a Dock icon is no way back, so the hint still shows.
        {{.showMenu = false, .showDock = true}, false, true},
        {{.showMenu = true, .showDock = false}, false, false},
        {{.showMenu = false, .showDock = true, .hasDock = true}, false, false},
    };
    for (const auto& c : cases) {
        const GeneralRows rows = generalRows(c.in);
        EXPECT_EQ(rows.defaultWorkspaceHint, c.defaultWorkspaceHint);
        EXPECT_EQ(rows.shortcutHint, c.shortcutHint);
    }
    // These two follow what the desktop offers and nothing else set here, so the other inputs stay
    // at their defaults.
    EXPECT_FALSE(generalRows({.hasSettingsPages = false}).openSettingsPages);
    EXPECT_TRUE(generalRows({.hasSettingsPages = true}).openSettingsPages);
    EXPECT_FALSE(generalRows({.hasDock = false}).dockToggle);
    EXPECT_TRUE(generalRows({.hasDock = true}).dockToggle);
}

TEST(SnappingPresenter, StackGroupRowsByPreviewsAndCapture) {
    // The group has four rows, previews add two and the capture warning two more: 4 + 2 + 2 = 8.
    // Without previews a missing capture permission does not matter, so the second case has no
    // warning and still counts four.
    const struct {
        bool previews, capture;
        bool previewRows, warning;
        int count;
    } cases[] = {
        {false, true, false, false, 4},
        {false, false, false, false, 4},
        {true, true, true, false, 6},
        {true, false, true, true, 8},
    };
    for (const auto& c : cases) {
        const StackRows rows = stackRows(c.previews, c.capture);
        EXPECT_EQ(rows.previewRows, c.previewRows);
        EXPECT_EQ(rows.captureWarning, c.warning);
        EXPECT_EQ(rows.count, c.count);
    }
}

TEST(TilingPresenter, ToggleRuleAndPerDisplayChoices) {
    // Only the case with both arguments false disables the toggle.
    EXPECT_FALSE(automaticToggleEnabled(false, false));
    EXPECT_TRUE(automaticToggleEnabled(false, true)); // still on: can be switched off
    EXPECT_TRUE(automaticToggleEnabled(true, false));

    const DisplayInfo left{"1", "Studio", {}, {}, true};
    const DisplayInfo right{"2", "Studio", {}, {}, false}; // the same name, its own id
    // Choices are looked up by display id. The name "Studio" would match both displays, and the
    // entry for "gone" belongs to neither.
    const std::map<std::string, Tiling> stored{{"2", Tiling::monocle}, {"gone", Tiling::rows}};
    EXPECT_EQ(displayChoice(left, stored), std::nullopt);
    EXPECT_EQ(displayChoice(right, stored), Tiling::monocle);
    // Index 0 stands for no choice of its own, and the tilings take other indices, so each must
    // survive the trip to an index and back. An index beyond the list, such as 99, reads as no
    // choice instead of reaching past the end.
    EXPECT_EQ(displayChoiceIndex(std::nullopt), 0);
    for (const Tiling tiling : allCases<Tiling>())
        EXPECT_EQ(displayChoiceAt(displayChoiceIndex(tiling)), tiling);
    EXPECT_EQ(displayChoiceAt(0), std::nullopt);
    EXPECT_EQ(displayChoiceAt(99), std::nullopt);
}

TEST(ShortcutsPresenter, RowsShowTheBindingOrRecordAndTheProblem) {
    // The actions decide the rows and their order. The binding for "unlisted" has no action and so
    // gets no row, which leaves three.
    const std::vector<ShortcutAction> actions{
        {"settings", "Open Quillmar Settings"}, {"undo", "Undo"}, {"workspace.X", "Restore "}};
    const std::map<std::string, Shortcut> bindings{{"settings", {43, 0x1800, "⌃⌥,"}},
                                                   {"unlisted", {1, 0, "A"}}};
    const std::map<std::string, std::string> errors{{"settings", "The combination is taken."}};
    const auto rows = shortcutRows(actions, bindings, errors, Localizer{});
    ASSERT_EQ(rows.size(), 3u);
    // The stored label uses modifier glyphs and the button spells them out, so the label is not
    // simply copied.
    EXPECT_EQ(rows[0].button, "Ctrl+Alt+,"); // a failed binding still shows its label
    EXPECT_EQ(rows[0].error, "The combination is taken.");
    EXPECT_EQ(rows[0].accessibleName, "Edit Open Quillmar Settings shortcut");
    EXPECT_EQ(rows[1].button, "Record…");
    // No problem means no value, not an empty text, so a page can test for its presence.
    EXPECT_EQ(rows[1].error, std::nullopt);
    // The trailing space shows that titles are passed on untrimmed.
    EXPECT_EQ(rows[2].action.title, "Restore ");
}

TEST(AboutPresenter, VersionLineWithFallbacks) {
    const Localizer localizer;
    // The two parts fall back separately: a missing build number becomes 1 even when the version
    // is known, and a missing version becomes 1.0.
    EXPECT_EQ(versionLine("2.3", "41", localizer), "Version 2.3 (41)");
    EXPECT_EQ(versionLine("2.3", std::nullopt, localizer), "Version 2.3 (1)");
    EXPECT_EQ(versionLine(std::nullopt, std::nullopt, localizer), "Version 1.0 (1)");
}

} // namespace
} // namespace quillmar
