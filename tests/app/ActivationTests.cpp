/*
 * Activates windows and applications on a simulated desktop and checks what was focused, raised,
 * logged and told to the user. A test sets up the desktop, makes the request, usually runs the
 * loop until idle, and then reads the recorded calls, the focus log and the app's message.
 * ActivationDesk holds the common setup, used both by the Activation fixture and by the table test
 * that builds a new desk for each case. Since the expectations count calls and log lines exactly,
 * records left from earlier steps have to be cleared or subtracted first.
 */
#include "app/RefreshLoop.hpp"
#include "platform/sim/SimWindowList.hpp"
#include "support/SimApp.hpp"

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

using namespace std::chrono_literals;

// One application with one window, started, with the calls and log of the start cleared.
struct ActivationDesk : SimApp {
    AXElement window;
    WindowID id;

    void setUp() {
        window = openWindow(100, Rect(10, 40, 600, 400), "Notes");
        sim.desktop.userFocus(window);
        sim.processFront.addProcess(100);
        start();
        // Read after start(), once the app has listed its windows; only one was opened, so the
        // front entry is that window.
        id = app().windows->front().id;
        sim.desktop.clearCalls();
        sim.log.lines.clear();
    }

    // Times of the raise attempts, refused ones included: the case below in which both raises are
    // refused still expects at least two.
    std::vector<Duration> raises() const {
        std::vector<Duration> times;
        for (const SimCall& call : sim.desktop.calls(SimCallKind::action))
            if (call.name == AXName::raise)
                times.push_back(call.time);
        return times;
    }
};

// Only forwards gtest's SetUp to the desk, so that the same preparation can also run outside a
// fixture.
struct Activation : ::testing::Test, ActivationDesk {
    void SetUp() override { setUp(); }
};

TEST_F(Activation, TheWindowServerRouteFocusesTheWindowItself) {
    app().activate(id);
    loop.runUntilIdle();
    const auto number = SimWindowList::windowNumber(window);
    EXPECT_EQ(focusLog(), std::vector<std::string>{"single-window focus pid=100 window=" +
                                                   std::to_string(number) + " raised=true"});
    // A line for every activation: for the curious, not for a normal run's log.
    for (const MemoryLog::Line& line : sim.log.lines) {
        if (line.category == WindowActivation::focusCategory) {
            EXPECT_EQ(line.level, LogLevel::debug) << line.message;
        }
    }
    // This route makes one front call that names the window, and the application-wide activation,
    // which the other route uses, must not happen.
    ASSERT_EQ(sim.processFront.frontCalls.size(), 1u);
    EXPECT_EQ(sim.processFront.frontCalls[0].windowID, number);
    EXPECT_TRUE(sim.applications.activations.empty());
    EXPECT_EQ(features.hover->calls.back(), "schedulePromotion");

    // A minimized window is shown first and given time to settle before it is matched and raised.
    sim.desktop.userMinimize(window, true);
    // The app learns of the minimized state through a refresh, so this comes before the
    // activation; the clearing after it leaves only the activation's own calls and lines.
    app().requestRefresh(false);
    loop.runUntilIdle();
    sim.desktop.clearCalls();
    sim.log.lines.clear();
    app().activate(id);
    loop.runUntilIdle();
    std::optional<Duration> shown;
    // Keeps the first write to the minimized attribute, so the wait is measured from when the
    // window was asked to show.
    for (const SimCall& call : sim.desktop.calls(SimCallKind::write))
        if (call.name == AXName::minimized && !shown)
            shown = call.time;
    ASSERT_TRUE(shown);
    ASSERT_EQ(raises().size(), 1u);
    // A window shown at 50 ms, for example, may be raised at 350 ms or later.
    EXPECT_GE(raises()[0] - *shown, 300ms);
    EXPECT_EQ(focusLog().size(), 1u);
    // A result of 0 from rfind means that the line starts with this text; the window number and
    // the raised flag after it are left open.
    EXPECT_EQ(focusLog()[0].rfind("single-window focus pid=100", 0), 0u) << focusLog()[0];

    // Focused, but the raise that follows is refused: the user is told.
    EXPECT_EQ(app().message.get(), "");
    sim.desktop.window(window).refusesRaise = true;
    app().activate(id);
    loop.runUntilIdle();
    EXPECT_EQ(app().message.get(), "The window manager did not raise the selected window.");
}

// Covers the route used when the window cannot be focused through the window server: one plain
// activation of the application with raises on both sides of it. A single successful raise is
// enough, so the message appears only when both are refused.
TEST_F(Activation, WithoutTheWindowServerRouteTheWindowIsRaisedTwiceAroundTheActivation) {
    struct Case {
        const char* name;
        std::function<void(ActivationDesk&)> prepare;
        std::string line;
        std::string message;
    };
    // One raise refused, the other done: the window is raised.
    const auto oneRaiseRefused = [](bool first) {
        return [first](ActivationDesk& t) {
            t.sim.processFront.setAvailable(false);
            t.sim.desktop.window(t.window).refusesRaise = first;
            // The refusal flag starts as `first` and is inverted once, at the first raise: true
            // turns to false for what follows, false to true. `flipped` lives in the hook itself,
            // so later raises leave the flag alone.
            t.sim.desktop.setCallHook([&t, flipped = false](const SimCall& call) mutable {
                if (!flipped && call.kind == SimCallKind::action && call.name == AXName::raise) {
                    flipped = true;
                    t.sim.desktop.window(t.window).refusesRaise =
                        !t.sim.desktop.window(t.window).refusesRaise;
                }
            });
        };
    };
    // Four cases take the entry points away and log symbols=false. The fourth in the list leaves
    // them in place and removes the window list instead, hence its different line.
    const std::vector<Case> cases{
        {"no entry points", [](ActivationDesk& t) { t.sim.processFront.setAvailable(false); },
         "single-window focus unavailable symbols=false", ""},
        {"the first raise refused", oneRaiseRefused(true), "single-window focus unavailable symbols=false",
         ""},
        {"the second raise refused", oneRaiseRefused(false), "single-window focus unavailable symbols=false",
         ""},
        {"no window-server entry", [](ActivationDesk& t) { t.sim.windowList.setUnavailable(true); },
         "no window-server match or focus failed for pid=100", ""},
        {"both raises refused",
         [](ActivationDesk& t) {
             t.sim.processFront.setAvailable(false);
             t.sim.desktop.window(t.window).refusesRaise = true;
         },
         "single-window focus unavailable symbols=false",
         "The window manager did not raise the selected window."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new desk for each case, so that no refusal flag, hook or log line carries over from
        // the one before.
        ActivationDesk t;
        t.setUp();
        c.prepare(t);
        t.app().activate(t.id);
        t.loop.runUntilIdle();
        EXPECT_EQ(t.focusLog(), std::vector<std::string>{c.line});
        const auto times = t.raises();
        ASSERT_GE(times.size(), 2u);
        // Raises at 0 and 120 ms pass, while 0 and 50 ms would not. First and last are compared,
        // so further raises between them are allowed.
        EXPECT_GE(times.back() - times.front(), 120ms);
        EXPECT_EQ(t.sim.applications.activations,
                  (std::vector<SimApplicationControl::Activation>{{100, ActivationOptions::none}}));
        EXPECT_EQ(t.app().message.get(), c.message);
    }
}

TEST_F(Activation, AnUnknownWindowReportsThatItWasNotRaised) {
    // The process exists but the random id belongs to no window, so the focus fails although
    // symbols=true, and the user gets the same message as for a refused raise.
    app().activate(WindowID{100, UUID::random()});
    loop.runUntilIdle();
    EXPECT_EQ(focusLog(), std::vector<std::string>{"single-window focus unavailable symbols=true"});
    EXPECT_EQ(app().message.get(), "The window manager did not raise the selected window.");
}

TEST_F(Activation, AWindowOnAnotherDesktop) {
    struct Case {
        const char* name;
        int space;
        bool minimized; // stays off screen whatever is done
        std::vector<std::string> titles;
        std::string asked;
        std::size_t candidates; // discovered on the desktop shown afterwards
        bool matched;
        // Window-list queries made by the activation alone: 2 where the window turns up or is
        // there already, 17 where it never comes on screen.
        std::size_t lookups;
        // An index into the opened windows, or -1 when nothing may be raised.
        int raised; // of the windows opened; the later one is in front and discovered first
    };
    // Asking for "Mail" among two windows of that title raises index 1, the one opened last. An
    // empty title among two candidates matches neither, so nothing is raised.
    const std::vector<Case> cases{
        {"already on screen", 1, false, {"Mail"}, "Mail", 1, true, 2, 0},
        {"switched to", 2, false, {"Mail", "Mail"}, "Mail", 2, true, 2, 1},
        {"never on screen", 2, true, {"Mail"}, "", 0, false, 17, -1},
        {"two untitled candidates", 2, false, {"A", "B"}, "", 2, false, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimApp s;
        std::vector<AXElement> opened;
        s.addApp(200);
        for (const std::string& title : c.titles)
            opened.push_back(s.sim.desktop.openWindow(200, SimWindow{.title = title,
                                                                     .frame = Rect(0, 30, 300, 300),
                                                                     .minimized = c.minimized,
                                                                     .space = c.space}));
        s.start();
        const auto number = SimWindowList::windowNumber(opened.back());
        // Starting the app has made queries already, so the count is taken here and subtracted
        // later.
        const auto lookups = s.sim.windowList.queries();
        s.sim.log.lines.clear();
        const auto before = s.loop.now();

        s.app().activateOtherSpaceWindow(200, number, c.asked);
        s.loop.runUntilIdle();

        EXPECT_EQ(s.sim.windowList.queries() - lookups, c.lookups);
        // Of two windows with the asked title, the first discovered is the one raised.
        std::vector<AXElement> raised;
        for (const SimCall& call : s.sim.desktop.calls(SimCallKind::action))
            if (call.name == AXName::raise)
                raised.push_back(call.element);
        EXPECT_EQ(raised, c.raised < 0
                              ? std::vector<AXElement>{}
                              : std::vector<AXElement>{opened.at(static_cast<std::size_t>(c.raised))});
        // The application is activated exactly when the window is not on desktop 1, the one shown
        // at the start.
        EXPECT_EQ(s.sim.applications.activations.empty(), c.space == 1);
        const auto log = s.focusLog();
        // Stops the case here if lines are missing, since the checks below index the first two.
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[1], "other-space windows=" + std::to_string(c.candidates) +
                              " matched=" + (c.matched ? "true" : "false"));
        if (c.minimized) {
            EXPECT_EQ(log[0], "other-space switch onScreen=false front=200");
            // The window never appears, so the activation must keep waiting for at least 1500 ms
            // before it gives up.
            EXPECT_GE(s.loop.now() - before, 1500ms);
        }
        // Either form counts as the refresh that follows: one still scheduled, or more than one
        // read of the window list.
        EXPECT_TRUE(s.app().refreshLoop().scheduled() || s.windowListReads() > 1);
    }
}

TEST_F(Activation, AnApplicationThatQuitIsNotActivated) {
    app().activateApplication(999);
    loop.runUntilIdle();
    EXPECT_TRUE(sim.applications.activations.empty());
    EXPECT_TRUE(sim.applications.unhidden.empty());

    // With this program active, it must yield to the application it activates.
    program.active = true;
    app().activateApplication(100);
    // Checked before the loop runs: yielding, unhiding and activating all happen within the call
    // itself, and only the refresh comes later.
    EXPECT_EQ(program.yields, std::vector<std::int32_t>{100});
    EXPECT_EQ(sim.applications.unhidden, std::vector<std::int32_t>{100});
    EXPECT_EQ(sim.applications.activations.size(), 1u);
    loop.runUntilIdle();
    EXPECT_EQ(windowListReads(), 1u); // the refresh it asked for
}

} // namespace
} // namespace quillmar::testing
