/*
 * Tests how raw window list entries become VisibleWindow records, and how those records then order
 * and match managed windows. The first tests feed hand-made entries through a scripted list, which
 * gives control over missing keys and shows the option bits of each query. The rest use a fixture
 * whose list is derived from a simulated desktop: a change to a window, an application or the
 * current space shows up in the next query, without any loop run in between.
 */
#include "platform/sim/SimDesktop.hpp"
#include "platform/sim/SimWindowList.hpp"
#include "runtime/VirtualLoop.hpp"
#include "services/WindowServer.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

using WindowServer::VisibleWindow;

// Answers a scripted list and remembers the options it was asked with.
class ScriptedWindowList final : public WindowList {
public:
    // The options are noted before the answer is given, so a query that gets no answer is still on
    // record.
    std::optional<std::vector<WindowListEntry>> copyWindowInfo(std::uint32_t options) override {
        asked.push_back(options);
        return answer;
    }

    // Left unset it stands for a list that gives no answer at all, which is a different input from
    // a list with no entries.
    std::optional<std::vector<WindowListEntry>> answer;
    std::vector<std::uint32_t> asked;
};

// Every key is present and valid here, so a test entry differs from a good one just in what it
// changes on purpose.
WindowListEntry complete(std::int64_t number) {
    return {1.0, number, 300, Rect(10, 20, 640, 480), 0, "Window " + std::to_string(number), true};
}

// Starts from a complete entry and lets the callback spoil it; when that number is absent from the
// result, the spoiled key is the reason.
template <typename Change>
WindowListEntry with(std::int64_t number, Change change) {
    auto entry = complete(number);
    change(entry);
    return entry;
}

TEST(WindowServerList, SkipsMalformedEntriesAndDefaultsOptionalKeys) {
    ScriptedWindowList list;
    list.answer = std::vector<WindowListEntry>{
        complete(1),
        with(2, [](auto& e) { e.alpha = 0.0; }),
        with(3, [](auto& e) { e.alpha = -0.5; }),
        with(4, [](auto& e) { e.alpha.reset(); }),
        with(5, [](auto& e) { e.alpha = 0.01; }),
        with(6, [](auto& e) { e.number.reset(); }),
        with(7, [](auto& e) { e.ownerPID.reset(); }),
        with(8, [](auto& e) { e.bounds.reset(); }),
        with(9,
             [](auto& e) {
                 // Each of these three keys has a default: a missing layer is read as 0, a missing
                 // name as an empty title and a missing on-screen flag as false.
                 e.layer.reset();
                 e.name.reset();
                 e.isOnscreen.reset();
             }),
        with(10,
             [](auto& e) {
                 // Values that are present must come through unchanged, even where they differ
                 // from the usual layer 0 and on-screen state.
                 e.layer = 25;
                 e.isOnscreen = false;
             }),
    };

    // The scripted list gives the same answer whatever it is asked, so the 17 has no influence on
    // which entries survive here.
    const auto windows = WindowServer::windows(list, 17);

    const Rect frame(10, 20, 640, 480);
    // Entries 2 and 3 fall out because their alpha is not above zero, while 0.01 is enough for 5
    // and an absent alpha does not exclude 4. Entries 6, 7 and 8 each lack a key without a
    // default: number, owner or bounds.
    const std::vector<VisibleWindow> expected = {
        {1, 300, frame, 0, "Window 1", true},     {4, 300, frame, 0, "Window 4", true},
        {5, 300, frame, 0, "Window 5", true},     {9, 300, frame, 0, "", false},
        {10, 300, frame, 25, "Window 10", false},
    };
    EXPECT_EQ(windows, expected);
}

TEST(WindowServerList, AsksWithEachQuerysOptionsAndTreatsNoAnswerAsEmpty) {
    ScriptedWindowList list;
    EXPECT_TRUE(WindowServer::visibleWindows(list).empty());
    EXPECT_TRUE(WindowServer::allWindows(list).empty());
    // The two queries differ in the lowest bit alone, 17 against 16, and it is set when only
    // visible windows are wanted.
    EXPECT_EQ(list.asked, (std::vector<std::uint32_t>{17, 16}));
}

// ---- The list derived from the simulated desktop ----

class WindowServerOnDesktop : public ::testing::Test {
protected:
    // Process 1 plays the program itself, which matters where titles of other processes are
    // withheld.
    WindowServerOnDesktop() {
        desktop.setCurrentProcessIdentifier(1);
        desktop.addApplication(SimApplication{.pid = 10, .bundle = "test.editor", .name = "Editor"});
        desktop.addApplication(SimApplication{.pid = 20, .bundle = "test.viewer", .name = "Viewer"});
        desktop.addApplication(SimApplication{.pid = 1, .bundle = "test.self", .name = "Self"});
    }

    // A new window goes in front of the earlier ones of its layer, so the order of the calls is
    // the back-to-front order. The returned element is the key for changing the window later
    // through the desktop.
    AXElement open(std::int32_t pid, Rect frame, std::string title, std::int64_t layer = 0) {
        return desktop.openWindow(pid, SimWindow{.title = std::move(title), .frame = frame, .layer = layer});
    }

    // The random id has no link to a window number, so matching has just the process, the frame
    // and the title to go by.
    static ManagedWindow managed(std::int32_t pid, Rect frame, std::string title) {
        return ManagedWindow{.id = {pid, UUID::random()}, .title = std::move(title), .frame = frame};
    }

    static std::vector<std::string> titles(const std::vector<ManagedWindow>& windows) {
        std::vector<std::string> result;
        for (const auto& window : windows)
            result.push_back(window.title);
        return result;
    }

    static std::vector<std::uint32_t> numbers(const std::vector<VisibleWindow>& windows) {
        std::vector<std::uint32_t> result;
        for (const auto& window : windows)
            result.push_back(window.id);
        return result;
    }

    // The order of these members matters: the desktop is built on the loop and the list on the
    // desktop, and members are initialised in the order of declaration.
    VirtualLoop loop;
    SimDesktop desktop{loop};
    SimWindowList list{desktop};
};

TEST_F(WindowServerOnDesktop, ListsWhatTheDesktopShows) {
    const auto normal = open(10, {0, 0, 800, 600}, "Normal");
    const auto minimized = open(10, {50, 50, 800, 600}, "Minimized");
    desktop.window(minimized).minimized = true;
    const auto elsewhere = open(20, {0, 0, 500, 500}, "Other workspace");
    desktop.window(elsewhere).space = 2;
    const auto transparent = open(20, {0, 0, 500, 500}, "Transparent");
    // Full transparency removes this window from both queries, whereas a minimized window or one
    // on another space still appears among all windows.
    desktop.window(transparent).alpha = 0;
    // Opened before "Front" and yet expected ahead of it, because layer 3 outranks layer 0.
    const auto panel = open(20, {10, 10, 200, 300}, "Panel", 3);
    const auto front = open(20, {100, 100, 640, 480}, "Front");
    // Raw entries: one without a window number, one that says nothing of its alpha.
    list.inject({std::nullopt, std::nullopt, 20, Rect(0, 0, 10, 10), 0, "No number", true}, 1);
    // Inserted at position 2, behind the panel at 0 and the entry without a number at 1. Once that
    // one is skipped, 4242 directly follows the panel.
    list.inject({std::nullopt, 4242, 20, Rect(0, 0, 10, 10), 0, "No alpha", true}, 2);

    const auto number = &SimWindowList::windowNumber;
    // Layers first, then the desktop's order; hidden windows are left off the on-screen list.
    EXPECT_EQ(numbers(WindowServer::visibleWindows(list)),
              (std::vector<std::uint32_t>{number(panel), 4242, number(front), number(normal)}));
    // Within layer 0 the windows run from the last opened to the first: Front, Other workspace,
    // Minimized, Normal.
    const auto all = WindowServer::allWindows(list);
    EXPECT_EQ(numbers(all), (std::vector<std::uint32_t>{number(panel), 4242, number(front), number(elsewhere),
                                                        number(minimized), number(normal)}));
    EXPECT_FALSE(all[3].onScreen);
    EXPECT_EQ(all[3].title, "Other workspace");
    EXPECT_FALSE(all[4].onScreen);
    EXPECT_TRUE(all[5].onScreen);

    // Hiding the application takes its last visible window, Normal, off the on-screen list and
    // leaves the other process alone.
    desktop.app(10).hidden = true;
    EXPECT_EQ(numbers(WindowServer::visibleWindows(list)),
              (std::vector<std::uint32_t>{number(panel), 4242, number(front)}));
    // On space 2 the windows of space 1 disappear and the one moved there appears. The injected
    // entry belongs to no space and stays.
    desktop.setCurrentSpace(2);
    EXPECT_EQ(numbers(WindowServer::visibleWindows(list)),
              (std::vector<std::uint32_t>{number(elsewhere), 4242}));
    // Failure of the list is reported as no windows, so a caller cannot tell it from an empty
    // desktop.
    list.setUnavailable(true);
    EXPECT_TRUE(WindowServer::allWindows(list).empty());
}

TEST_F(WindowServerOnDesktop, WithholdsOtherProcessesTitlesWithoutScreenRecording) {
    open(10, {0, 0, 800, 600}, "Editor window");
    open(1, {0, 0, 300, 200}, "Own window");
    // Without the permission the entry of the other process is kept and just its title becomes
    // empty; process 1 still sees its own title.
    list.setScreenRecordingGranted(false);

    const auto windows = WindowServer::allWindows(list);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].title, "Own window");
    EXPECT_EQ(windows[1].title, "");
}

TEST_F(WindowServerOnDesktop, StacksManagedWindowsByTheListWithinThreePointsAcrossLayers) {
    // Front to back on screen: C (a floating window), A, B.
    open(10, {0, 0, 400, 300}, "B");
    open(10, {500, 0, 400, 300}, "A");
    open(20, {0, 400, 300, 300}, "C", 3);
    // Accessibility frames differ slightly from the window server's bounds.
    const std::vector<ManagedWindow> managedWindows = {
        managed(10, {497, 3, 403, 297}, "A"), managed(10, {3, -3, 397, 303}, "B"),
        managed(20, {0, 400, 300, 300}, "C"),
        managed(20, {0, 404, 300, 300}, "D"), // 4 points off C: unmatched, so to the back
    };

    // The visible list reads C, A, B and is turned around to B, A, C. The frames of A and B are
    // off by exactly 3 points in several values, which still counts as a match.
    const auto ordered =
        WindowServer::backToFront(managedWindows, WindowServer::visibleWindows(list), std::nullopt);

    EXPECT_EQ(titles(ordered), (std::vector<std::string>{"D", "B", "A", "C"}));
}

TEST_F(WindowServerOnDesktop, FindsOneWindowsNumberWithinSixPointsOnTheOrdinaryLayer) {
    const auto window = open(10, {100, 100, 800, 600}, "Document");
    open(10, {100, 100, 800, 600}, "Palette", 3); // same process and frame, another layer
    open(20, {100, 100, 800, 600}, "Other process");

    // Origin and size are each off by exactly 6 points, the widest difference accepted. The
    // palette shares process and frame but is passed over for its layer 3, which leaves one
    // candidate.
    const auto match = WindowServer::matchingWindow(managed(10, {106, 94, 794, 606}, "Document"),
                                                    WindowServer::visibleWindows(list));

    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->id, SimWindowList::windowNumber(window));
    // Seven points in x alone are enough to lose the match.
    EXPECT_FALSE(WindowServer::matchingWindow(managed(10, {107, 100, 800, 600}, "Document"),
                                              WindowServer::visibleWindows(list))
                     .has_value());
}

} // namespace
} // namespace quillmar
