/*
 * Checks how saved window assignments are paired with live windows and how those pairs become
 * frame requests. Small builders make the saved and live records. The matching tests compare
 * results position by position with the assignments, first through a table of cases and then with
 * one window listed twice. The placement tests feed a workspace, live windows and the current
 * displays through the same matching and compare the target rectangles, which turn on whether the
 * display setup still equals the saved one. The tests share no state, since each builds its own
 * records.
 */
#include "services/WorkspaceMatcher.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmar {
namespace {

// The frame is given in fractions of a display's usable area, so the default Rect(0, 0, 1, 1)
// fills it. Tests that only look at matching can leave out the display and frame.
WindowAssignment saved(std::string bundle, std::string title,
                       std::optional<std::string> identifier = std::nullopt, std::string display = "D1",
                       Rect frame = Rect(0, 0, 1, 1)) {
    return WindowAssignment{std::move(bundle), std::move(title), std::move(identifier), std::move(display),
                            frame};
}

ManagedWindow live(std::string bundle, std::string title,
                   std::optional<std::string> identifier = std::nullopt) {
    ManagedWindow window;
    // The first part of the id is the same for all windows built here, so the random UUID alone
    // keeps two windows with equal bundle and title distinct.
    window.id = WindowID{1, UUID::random()};
    window.bundle = std::move(bundle);
    window.title = std::move(title);
    window.identifier = std::move(identifier);
    // Placement gives no request to a window that can't be moved, so the builder has to set this
    // for the placement tests to get any.
    window.movable = true;
    return window;
}

// For each assignment, the index of the window it was matched with, or -1.
std::vector<int> matchedIndices(const std::vector<WindowAssignment>& assignments,
                                const std::vector<ManagedWindow>& windows) {
    std::vector<int> indices;
    for (const auto& id : WorkspaceMatcher::matches(assignments, windows)) {
        int index = -1;
        // An empty match ends the loop before it starts and leaves -1. The loop doesn't stop at a
        // hit, so if two windows carried the same id, the later index would be reported.
        for (std::size_t k = 0; id && k < windows.size(); ++k)
            if (windows[k].id == *id)
                index = static_cast<int>(k);
        indices.push_back(index);
    }
    return indices;
}

TEST(WorkspaceMatcherMatches, PairsOnlyUnambiguousWindows) {
    // The expected list runs parallel to the assignments, not to the windows: {1, 0} means the
    // first assignment got windows[1] and the second got windows[0].
    struct Case {
        const char* name;
        std::vector<WindowAssignment> assignments;
        std::vector<ManagedWindow> windows;
        std::vector<int> expected;
    };
    // Identifiers are settled before titles. In the last row the assignment with "a" claims window
    // 0, which leaves one saved and one live "Report", so the title pass can pair them as window
    // 1. Untitled windows are judged against the application's whole list instead: a titled
    // neighbour blocks them even when it is already matched.
    const std::vector<Case> cases = {
        {"distinct titles",
         {saved("X", "Report"), saved("X", "Notes")},
         {live("X", "Notes"), live("X", "Report")},
         {1, 0}},
        {"equal titles block each other",
         {saved("X", "Untitled"), saved("X", "Untitled")},
         {live("X", "Untitled"), live("X", "Untitled")},
         {-1, -1}},
        {"equal titles told apart by identifiers",
         {saved("X", "Untitled", "b"), saved("X", "Untitled", "a")},
         {live("X", "Untitled", "a"), live("X", "Untitled", "b")},
         {1, 0}},
        {"changed identifier, unique title",
         {saved("X", "Report", "old")},
         {live("X", "Report", "new")},
         {0}},
        {"two live windows with the saved title",
         {saved("X", "Report")},
         {live("X", "Report"), live("X", "Report")},
         {-1}},
        {"titles compare case-sensitively", {saved("X", "report")}, {live("X", "Report")}, {-1}},
        {"bundles compare case-sensitively", {saved("x", "Report")}, {live("X", "Report")}, {-1}},
        {"lone untitled window", {saved("X", "")}, {live("X", ""), live("Y", "")}, {0}},
        {"untitled beside another saved, matched window of the application",
         {saved("X", "Report"), saved("X", "")},
         {live("X", "Report"), live("X", "")},
         {0, -1}},
        {"untitled blocked by an unsaved titled window",
         {saved("X", "")},
         {live("X", ""), live("X", "Other")},
         {-1}},
        {"untitled needs the live window untitled too", {saved("X", "")}, {live("X", "Report")}, {-1}},
        {"absent identifiers are not equal",
         {saved("X", "", std::nullopt)},
         {live("X", "", std::nullopt), live("X", "T")},
         {-1}},
        {"a window claimed by identifier is not given again by title",
         {saved("X", "Report", "a"), saved("X", "Report")},
         {live("X", "Report", "a")},
         {0, -1}},
        {"peers by title are those unmatched when the pass starts",
         {saved("X", "Report", "a"), saved("X", "Report")},
         {live("X", "Report", "a"), live("X", "Report")},
         {0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchedIndices(c.assignments, c.windows), c.expected) << c.name;
}

TEST(WorkspaceMatcherMatches, AClaimedWindowLeavesThePoolUnderEverySnapshot) {
    // A stale list can hold one window twice; once claimed, neither snapshot may be given away again.
    const ManagedWindow report = live("X", "Report");
    // The copy keeps the id, so both entries stand for one window although their titles will
    // differ.
    ManagedWindow stale = report;
    stale.title = "Notes";
    const auto result =
        WorkspaceMatcher::matches({saved("X", "Report"), saved("X", "Notes")}, {report, stale});
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0], report.id);
    EXPECT_FALSE(result[1].has_value());
}

// One rectangle serves for both of the display's areas, so displays built here differ only in id,
// that rectangle and the primary flag.
DisplayInfo display(std::string id, Rect usable, bool primary = false) {
    return DisplayInfo{std::move(id), "Screen", usable, usable, primary};
}

TEST(WorkspaceMatcherPlacements, SameSetupGoesBackExactly) {
    const Rect usable(0, 25, 1440, 875);
    Workspace workspace;
    workspace.displays = {display("D1", usable, true)};
    workspace.assignments = {saved("X", "Notes", std::nullopt, "D1", Rect(0.5, 0, 0.5, 1)),
                             saved("X", "Report", std::nullopt, "D1", Rect(0.1, 0.2, 0.3, 0.4))};
    // The live windows are passed in the reverse of the saved order, which shows that requests
    // follow the assignments.
    const ManagedWindow report = live("X", "Report");
    const ManagedWindow notes = live("X", "Notes");

    const auto requests = WorkspaceMatcher::placements(workspace, {report, notes}, workspace.displays);
    // Fractions scale by the usable size and shift by its origin: x = 0 + 0.5 * 1440 = 720, y =
    // 25. An unchanged setup leaves the usable area empty in the request.
    const std::vector<FrameRequest> expected = {
        {notes.id, Rect(720, 25, 720, 875), std::nullopt, true},
        {report.id, Rect(0 + 0.1 * 1440, 25 + 0.2 * 875, 0.3 * 1440, 0.4 * 875), std::nullopt, true},
    };
    EXPECT_EQ(requests, expected);
}

TEST(WorkspaceMatcherPlacements, ChangedSetupFitsIntoTheTargetDisplay) {
    const Rect primary(0, 25, 1440, 875);
    const Rect side(1440, 0, 1920, 1080);
    Workspace workspace;
    workspace.displays = {display("P", primary, true), display("Gone", Rect(-1920, 0, 1920, 1080))};
    workspace.assignments = {saved("X", "Wide", std::nullopt, "Gone", Rect(0.5, 0, 0.75, 1)),
                             saved("X", "Side", std::nullopt, "S", Rect(0, 0, 0.5, 0.5))};
    const ManagedWindow wide = live("X", "Wide");
    const ManagedWindow onSide = live("X", "Side");

    // The saved display is gone: the primary display (not the first one) takes the window, fitted.
    const auto requests = WorkspaceMatcher::placements(workspace, {wide, onSide},
                                                       {display("S", side), display("P", primary, true)});
    // On the primary display "Wide" would start at 0.5 * 1440 = 720 with width 0.75 * 1440 = 1080
    // and end at 1800, past the edge at 1440. It keeps its width and moves left to 1440 - 1080 =
    // 360.
    const std::vector<FrameRequest> expected = {
        {wide.id, Rect(360, 25, 1080, 875), primary, true},
        {onSide.id, Rect(1440, 0, 960, 540), side, true}, // own display, but the setup changed
    };
    EXPECT_EQ(requests, expected);

    // Without a primary display the first one is the fallback.
    const auto noPrimary = WorkspaceMatcher::placements(workspace, {wide}, {display("S", side)});
    // Stops the test here if the count is wrong, because the next line indexes the list.
    ASSERT_EQ(noPrimary.size(), 1u);
    EXPECT_EQ(noPrimary[0].usable, side);
}

TEST(WorkspaceMatcherPlacements, TheFirstDisplayWithAnIdCounts) {
    const Rect first(0, 25, 1440, 875);
    Workspace workspace;
    workspace.displays = {display("D", first, true), display("D", Rect(0, 0, 10, 10))};
    workspace.assignments = {saved("X", "Notes", std::nullopt, "D", Rect(0, 0, 0.5, 1))};
    const ManagedWindow notes = live("X", "Notes");

    // The second "D" differs from the saved one, yet the setup still counts as the same, and the
    // frame is scaled by the first: 0.5 * 1440 = 720.
    const auto requests = WorkspaceMatcher::placements(
        workspace, {notes}, {display("D", first, true), display("D", Rect(5, 5, 20, 20))});
    const std::vector<FrameRequest> expected = {{notes.id, Rect(0, 25, 720, 875), std::nullopt, true}};
    EXPECT_EQ(requests, expected);
}

TEST(WorkspaceMatcherPlacements, IneligibleWindowsAndMissingDisplaysGetNoRequest) {
    const Rect usable(0, 25, 1440, 875);
    Workspace workspace;
    workspace.displays = {display("D1", usable, true)};
    // Every title is unique, so all four windows match and only their state can hold back a
    // request.
    for (const char* title : {"Minimized", "Full", "Fixed", "Fine"})
        workspace.assignments.push_back(saved("X", title));
    ManagedWindow minimized = live("X", "Minimized");
    minimized.minimized = true;
    ManagedWindow full = live("X", "Full");
    full.fullScreen = true;
    ManagedWindow fixed = live("X", "Fixed");
    fixed.movable = false;
    const ManagedWindow fine = live("X", "Fine");

    const auto requests =
        WorkspaceMatcher::placements(workspace, {minimized, full, fixed, fine}, workspace.displays);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].id, fine.id);

    // With no display at all there is no fallback either, so even the eligible window gets
    // nothing.
    EXPECT_TRUE(WorkspaceMatcher::placements(workspace, {minimized, full, fixed, fine}, {}).empty());
}

} // namespace
} // namespace quillmar
