/*
 * Checks the functions that prepare the groups page, without widgets: which windows are listed and
 * in what order, the texts and flags of each row, and when a group may be created. Window rows
 * start from the eligible windows, sorted, and then get their selection and floating state from
 * the ids and saved assignments passed in.
 */
#include "views/settings/GroupsPresenter.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace quillmar {
namespace {

// Made to be eligible, so that a test only has to spoil one property. The bundle equals the
// application name, which the saved assignments below rely on.
ManagedWindow window(std::int32_t pid, std::string application, std::string title) {
    ManagedWindow made;
    made.id = WindowID{pid, UUID::random()};
    made.application = application;
    made.bundle = application;
    made.title = std::move(title);
    made.frame = Rect(0, 0, 640, 480);
    made.movable = true;
    made.resizable = true;
    return made;
}

// The pid at the end tells apart windows with the same application and title.
std::vector<std::string> order(const std::vector<ManagedWindow>& windows) {
    std::vector<std::string> list;
    for (const ManagedWindow& w : windows)
        list.push_back(w.application + "/" + w.title + "/" + std::to_string(w.id.pid));
    return list;
}

// Each left-out window fails exactly one condition: minimized, full screen or not movable. Among
// the "Zed" windows the empty title comes first and "B" before "a", and the two named "B" keep
// their input order, 3 before 4.
TEST(GroupsPresenter, EligibleWindowsByApplicationThenTitleInScalarOrder) {
    ManagedWindow minimized = window(9, "Aardvark", "hidden");
    minimized.minimized = true;
    ManagedWindow full = window(9, "Aardvark", "full");
    full.fullScreen = true;
    ManagedWindow fixed = window(9, "Aardvark", "fixed");
    fixed.movable = false;
    const std::vector<ManagedWindow> windows{
        window(1, "alpha", "x"),
        window(2, "Zed", "a"),
        minimized,
        window(3, "Zed", "B"),
        full,
        window(4, "Zed", "B"),
        fixed,
        window(5, "Zed", ""),
    };
    EXPECT_EQ(order(eligibleWindows(windows)),
              (std::vector<std::string>{"Zed//5", "Zed/B/3", "Zed/B/4", "Zed/a/2", "alpha/x/1"}));
    EXPECT_TRUE(eligibleWindows({minimized, full, fixed}).empty());
}

// 2.5 becomes 3 and -0.5 becomes -1, where rounding halves to even would give 2 and 0. NaN and
// 1e300 have no usable integer value, so a dash is shown in their place.
TEST(GroupsPresenter, SizeTextRoundsHalvesAwayFromZeroAndShowsNoConvertedNonsense) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        Size size;
        const char* text;
    } cases[] = {
        {{99.5, 80.4}, "100 \u00D7 80 px"},
        {{1440, 875}, "1440 \u00D7 875 px"}, // no grouping
        {{0.49, 2.5}, "0 \u00D7 3 px"},
        {{-0.5, 10}, "-1 \u00D7 10 px"},
        {{nan, 1e300}, "\u2014 \u00D7 \u2014 px"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sizeText(c.size), c.text);
}

// The windows go in as XTerm, Gedit and come out as Gedit, XTerm, so rows[0] is the second
// argument. The saved window that matches nothing adds no row.
TEST(GroupsPresenter, RowsNameUntitledWindowsAndFollowSavedFloatingWindows) {
    const Localizer localizer;
    ManagedWindow untitled = window(1, "XTerm", "");
    untitled.frame = Rect(10, 10, 99.5, 80.4);
    ManagedWindow notes = window(2, "Gedit", "Notes");
    const WindowAssignment savedNotes{"Gedit", "Notes", std::nullopt, "1", Rect(0, 0, 0.5, 0.5)};
    const WindowAssignment savedGone{"Gone", "Away", std::nullopt, "1", Rect(0, 0, 0.5, 0.5)};

    const std::vector<WindowRow> rows =
        windowRows({untitled, notes}, {untitled.id}, {savedGone, savedNotes}, localizer);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].window.id, notes.id);
    EXPECT_EQ(rows[0].title, "Notes");
    EXPECT_FALSE(rows[0].selected);
    EXPECT_TRUE(rows[0].floating);
    EXPECT_EQ(rows[0].floatTitle, "Stop Floating");

    EXPECT_EQ(rows[1].title, "Untitled Window");
    EXPECT_EQ(rows[1].detail, "XTerm \u00B7 100 \u00D7 80 px");
    EXPECT_EQ(rows[1].accessibleLabel, "XTerm, Untitled Window");
    EXPECT_TRUE(rows[1].selected);
    EXPECT_FALSE(rows[1].floating);
    EXPECT_EQ(rows[1].floatTitle, "Float");

    // Saved floating windows are matched among all windows, not only the eligible ones.
    ManagedWindow minimizedNotes = notes;
    // The copy keeps the id of notes, so the expected set holds that id although this window would
    // get no row.
    minimizedNotes.minimized = true;
    EXPECT_EQ(floatingWindowIDs({savedNotes}, {minimizedNotes}), (std::unordered_set<WindowID>{notes.id}));
}

TEST(GroupsPresenter, GroupRowsAndWhenCreatingIsAllowed) {
    const Localizer localizer;
    const WindowID first{1, UUID::random()};
    // The stored frame of one member is enough to set the last flag of its row; the second group
    // has none and gets false.
    const WindowGroup stack{
        UUID::random(), "Stack", {first, WindowID{2, UUID::random()}}, {{first, Rect()}}, 0};
    const WindowGroup named{UUID::random(), "Writing", {first}, {}, 1};
    EXPECT_EQ(groupRows({stack, named}, localizer),
              (std::vector<GroupRow>{{stack.id, "Stack", "2 windows", true},
                                     {named.id, "Writing", "1 window", false}}));

    // Creating needs all three conditions, and each refused case breaks just one of them. A name
    // of spaces and a line break counts as empty.
    const struct {
        const char* name;
        bool trusted, actionWindows, allowed;
    } cases[] = {
        {"Writing", true, true, true},   {" \n ", true, true, false},     {"", true, true, false},
        {"Writing", false, true, false}, {"Writing", true, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canCreateGroup(c.name, c.trusted, c.actionWindows), c.allowed) << c.name;
}

} // namespace
} // namespace quillmar
