/*
 * Checks how the accessibility service moves and resizes a window, and what it reports when the
 * window does not end up as asked. Tables of simulated windows, each with its own limits, delays
 * or refusals, are placed one at a time; the tests compare the attribute writes, the virtual time
 * spent and the final frame. A window has to be opened and discovered before it can be placed,
 * since the service looks it up by the identifier a discovery gave it. The later tests cancel a
 * placement or run a discovery while it waits.
 */
#include "support/SimAccessibilityFixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quillmar::testing {
namespace {

using namespace std::chrono_literals;

struct PlacementTest : SimAccessibilityTest {
    // Initialised after the base fixture, whose desktop must exist before an application can be
    // added to it.
    RunningApp app = addApp(1);

    // Opens the window, records it in the service and forgets the calls made so far.
    WindowID prepare(const SimWindow& spec) {
        desktop.openWindow(1, spec);
        const auto windows = discover({app});
        desktop.clearCalls();
        // The window opened last is listed first. A window that is not listed at all makes at()
        // throw, which fails the test here instead of later.
        return windows.at(0).id;
    }

    // Places and reports how much virtual time the placement itself took.
    std::optional<FrameResult> place(FrameRequest request, Duration& took) {
        Running<std::optional<FrameResult>> placing;
        const TimePoint began = loop.now();
        start(service.place(request), placing);
        // Ready work runs before the clock moves, so a placement without waits measures 0 ms.
        // After that time goes on by 1 ms a round, which makes the result exact to the
        // millisecond: a 75 ms wait takes 75 rounds. The 10 s bound ends the loop if the placement
        // never finishes.
        while (!placing.finished && loop.now() - began < 10s) {
            loop.runReady();
            if (!placing.finished)
                loop.runFor(1ms);
        }
        took = loop.now() - began;
        // Comes after the time is taken, so anything still queued does not count towards it.
        loop.runUntilIdle();
        // There are two layers of optional: the outer one is empty until the task finishes, the
        // inner one is the service's answer. An unfinished placement is reported as none.
        return placing.result.value_or(std::nullopt);
    }
};

TEST_F(PlacementTest, WritesWaitsAndOutcomes) {
    struct Case {
        const char* name;
        SimWindow window;
        Rect target;
        // The container the window should stay anchored in. Without one, a window that takes
        // another size than asked is left at the requested origin.
        std::optional<Rect> usable;
        bool resize;
        std::vector<std::string> writes;
        // A plain move costs no wait. A resize waits 75 ms, a retry of the size another 75 ms, and
        // a window that moves back costs 75 ms without a new write.
        Duration took;
        Rect after;
        bool reached;
    };
    const Rect screen(0, 0, 1440, 900);
    // Tolerances are 1 point for the origin and 2 for the size. Steps of 10 turn 502 into 500,
    // which is 2 off and accepted; steps of 7 turn 500 into 497, which is 3 off and leads to a
    // retry. In the container, a window that stays 700 wide keeps the right edge at 1440, so x
    // becomes 1440 - 700 = 740 instead of 840; one that stays 800 wide goes to 640. With a delay
    // of 100 ms the first check at 75 ms still sees the old frame, the second at 150 ms the new
    // one.
    const std::vector<Case> cases{
        {"already at target",
         SimWindow{.frame = Rect(100, 100, 800, 600)},
         Rect(100, 100, 800, 600),
         {},
         true,
         {},
         0ms,
         Rect(100, 100, 800, 600),
         true},
        {"origin exactly 1 away is close enough",
         SimWindow{.frame = Rect(100, 100, 800, 600)},
         Rect(101, 99, 800, 600),
         {},
         true,
         {},
         0ms,
         Rect(100, 100, 800, 600),
         true},
        {"origin 1.5 away",
         SimWindow{.frame = Rect(100, 100, 800, 600)},
         Rect(101.5, 100, 800, 600),
         {},
         true,
         {"AXPosition=101.5,100"},
         0ms,
         Rect(101.5, 100, 800, 600),
         true},
        {"move only keeps the size",
         SimWindow{.frame = Rect(0, 0, 800, 600)},
         Rect(200, 100, 400, 300),
         {},
         false,
         {"AXPosition=200,100"},
         0ms,
         Rect(200, 100, 800, 600),
         true},
        {"shrinks in place before moving",
         SimWindow{.frame = Rect(0, 0, 1200, 800)},
         Rect(600, 0, 600, 800),
         {},
         true,
         {"AXSize=600x800", "AXPosition=600,0", "AXSize=600x800"},
         75ms,
         Rect(600, 0, 600, 800),
         true},
        {"grows after moving",
         SimWindow{.frame = Rect(0, 0, 400, 300)},
         Rect(600, 0, 800, 600),
         {},
         true,
         {"AXPosition=600,0", "AXSize=800x600"},
         75ms,
         Rect(600, 0, 800, 600),
         true},
        {"minimum width anchored in the container",
         SimWindow{.frame = Rect(0, 0, 1000, 900), .minimumSize = Size{700, 0}},
         Rect(840, 0, 600, 900),
         screen,
         true,
         {"AXSize=600x900", "AXPosition=840,0", "AXSize=600x900", "AXSize=600x900", "AXPosition=740,0"},
         150ms,
         Rect(740, 0, 700, 900),
         false},
        {"minimum width without a container",
         SimWindow{.frame = Rect(0, 0, 1000, 900), .minimumSize = Size{700, 0}},
         Rect(840, 0, 600, 900),
         {},
         true,
         {"AXSize=600x900", "AXPosition=840,0", "AXSize=600x900", "AXSize=600x900"},
         150ms,
         Rect(840, 0, 700, 900),
         false},
        {"not resizable is only moved",
         SimWindow{.frame = Rect(0, 0, 800, 600), .resizable = false},
         Rect(100, 100, 400, 300),
         {},
         true,
         {"AXPosition=100,100"},
         0ms,
         Rect(100, 100, 800, 600),
         false},
        {"not resizable is anchored in the container",
         SimWindow{.frame = Rect(0, 0, 800, 600), .resizable = false},
         Rect(840, 0, 600, 900),
         screen,
         true,
         {"AXPosition=640,0"},
         0ms,
         Rect(640, 0, 800, 600),
         false},
        {"size off by exactly 2 needs no retry",
         SimWindow{.frame = Rect(0, 0, 800, 600), .sizeStep = {10, 10}},
         Rect(0, 0, 502, 400),
         {},
         true,
         {"AXPosition=0,0", "AXSize=502x400"},
         75ms,
         Rect(0, 0, 500, 400),
         true},
        {"size steps get one retry",
         SimWindow{.frame = Rect(0, 0, 800, 600), .sizeStep = {7, 7}},
         Rect(0, 0, 500, 400),
         {},
         true,
         {"AXPosition=0,0", "AXSize=500x400", "AXSize=500x400"},
         150ms,
         Rect(0, 0, 497, 399),
         false},
        {"late window is caught by the retry",
         SimWindow{.frame = Rect(0, 0, 800, 600), .applyDelay = 100ms},
         Rect(100, 100, 400, 300),
         {},
         true,
         {"AXSize=400x300", "AXPosition=100,100", "AXSize=400x300", "AXSize=400x300"},
         150ms,
         Rect(100, 100, 400, 300),
         true},
        {"moved back gets one corrective wait",
         SimWindow{.frame = Rect(0, 0, 800, 600), .snapBack = 0ms},
         Rect(100, 100, 800, 600),
         {},
         true,
         {"AXPosition=100,100"},
         75ms,
         Rect(0, 0, 800, 600),
         false},
    };
    for (const Case& test : cases) {
        // A window that shrinks and moves gets its size first, so it does not stick out at the new
        // origin, and once more after the move. One that grows is moved first and resized
        // afterwards.
        const WindowID id = prepare(test.window);
        Duration took{};
        const auto result = place(FrameRequest{id, test.target, test.usable, test.resize}, took);
        ASSERT_TRUE(result) << test.name;
        EXPECT_EQ(writes(), test.writes) << test.name;
        EXPECT_EQ(took, test.took) << test.name;
        EXPECT_EQ(result->before, test.window.frame) << test.name;
        EXPECT_EQ(result->after, test.after) << test.name;
        EXPECT_EQ(result->reachedTarget, test.reached) << test.name;
        // Closes the window just tested, which is the front one, so the next row starts on an
        // empty desktop.
        desktop.userClose(desktop.zOrder().front());
    }
}

// A window that tells its size constraints has reached its target when it came as close as they let it
// and lies where a window of its size is anchored; one that keeps them to itself is held to 2 points.
TEST_F(PlacementTest, TheConstraintsAWindowTellsExcuseWhatTheyKeepItFrom) {
    struct Case {
        const char* name;
        SimWindow window;
        Rect target;
        std::optional<Rect> usable;
        Rect after;
        bool reached; // when the window tells its constraints; never when it does not
    };
    const Rect screen(0, 0, 1440, 900);
    const Rect big(0, 0, 800, 600);
    // The constraint has to explain the difference. Steps of 7 excuse 497 for 500, and at the
    // container's edge the window then belongs at 1440 - 497 = 943. A minimum of 700 excuses a
    // request for 600 but not one for 900, where the window could have grown. A refused size
    // leaves 800 against 500, far more than one step. A window that moved back has an excusable
    // size but the wrong origin.
    const std::vector<Case> cases{
        {"within one step",
         SimWindow{.frame = big, .sizeStep = {7, 7}},
         Rect(0, 0, 500, 400),
         {},
         Rect(0, 0, 497, 399),
         true},
        {"within one step, anchored to the container's edge", SimWindow{.frame = big, .sizeStep = {7, 7}},
         Rect(940, 0, 500, 400), screen, Rect(943, 0, 497, 399), true},
        {"held at its minimum", SimWindow{.frame = Rect(0, 0, 1000, 900), .minimumSize = Size{700, 0}},
         Rect(840, 0, 600, 900), screen, Rect(740, 0, 700, 900), true},
        {"held at its maximum",
         SimWindow{.frame = big, .maximumSize = Size{500, 500}},
         Rect(10, 10, 600, 600),
         {},
         Rect(10, 10, 500, 500),
         true},
        {"at its minimum while asked to grow",
         SimWindow{.frame = Rect(0, 0, 700, 900), .minimumSize = Size{700, 0}, .refusedSize = Size{900, 900}},
         Rect(0, 0, 900, 900),
         {},
         Rect(0, 0, 700, 900),
         false},
        {"a refused size is more than a step off",
         SimWindow{.frame = big, .sizeStep = {7, 7}, .refusedSize = Size{500, 400}},
         Rect(0, 0, 500, 400),
         {},
         big,
         false},
        {"within one step but moved back",
         SimWindow{.frame = big, .sizeStep = {7, 7}, .snapBack = 0ms},
         Rect(100, 100, 500, 400),
         {},
         Rect(0, 0, 497, 399),
         false},
    };
    // Both passes expect the same final frames; telling the constraints changes the verdict, not
    // the placement.
    for (const bool tells : {true, false}) {
        for (const Case& test : cases) {
            // The rows are shared by both passes, so the flag is set on a copy.
            SimWindow window = test.window;
            window.reportsSizeConstraints = tells;
            const WindowID id = prepare(window);
            Duration took{};
            const auto result = place(FrameRequest{id, test.target, test.usable, true}, took);
            ASSERT_TRUE(result) << test.name;
            EXPECT_EQ(result->after, test.after) << test.name;
            EXPECT_EQ(result->reachedTarget, tells && test.reached) << test.name << (tells ? "" : ", untold");
            desktop.userClose(desktop.zOrder().front());
        }
    }

    // A window at its target is not asked.
    const WindowID id = prepare(SimWindow{.frame = big, .sizeStep = {7, 7}, .reportsSizeConstraints = true});
    Duration took{};
    // The width is 1 point off, 800 against 801, which is within the tolerance, so there is
    // nothing to excuse and no constraints query is made.
    ASSERT_TRUE(place(FrameRequest{id, Rect(0, 0, 801, 600), std::nullopt, true}, took));
    EXPECT_TRUE(desktop.calls(SimCallKind::constraintsQuery).empty());
}

TEST_F(PlacementTest, PreconditionsAnswerNoneAndWriteNothing) {
    struct Case {
        const char* name;
        SimWindow window;
    };
    const std::vector<Case> cases{
        {"minimized", SimWindow{.minimized = true}},
        {"full screen", SimWindow{.fullScreen = true}},
        {"unreadable frame", SimWindow{.failingPositionReads = 1}},
        {"not movable, only the size to change", SimWindow{.movable = false}},
    };
    const Rect target(0, 0, 500, 400);
    for (const Case& test : cases) {
        // An ordinary window is recorded first and its state replaced afterwards. The snapshot
        // then still describes a placeable window, so the refusal must come from reading the
        // current state.
        const WindowID id = prepare(SimWindow{});
        desktop.window(desktop.zOrder().front()) = test.window;
        Duration took{};
        EXPECT_FALSE(place(FrameRequest{id, target, std::nullopt, true}, took)) << test.name;
        EXPECT_TRUE(writes().empty()) << test.name;
        desktop.userClose(desktop.zOrder().front());
    }

    const WindowID id = prepare(SimWindow{});
    Duration took{};
    // The process number is right but the identifier was never handed out, so the service finds no
    // record.
    EXPECT_FALSE(place(FrameRequest{WindowID{1, UUID::random()}, target, std::nullopt, true}, took));
    desktop.setTrusted(false);
    // The window is known and can be placed; the missing permission alone makes the answer none.
    EXPECT_FALSE(place(FrameRequest{id, target, std::nullopt, true}, took));
    desktop.setTrusted(true);

    // A task cancelled before the placement begins asks nothing at all.
    desktop.clearCalls();
    Running<std::optional<FrameResult>> placing;
    start(service.place(FrameRequest{id, target, std::nullopt, true}), placing);
    // The loop has not run since the start, so the cancellation arrives before the placement's
    // first step.
    placing.handle.cancel();
    loop.runUntilIdle();
    EXPECT_TRUE(placing.finished);
    // The task still completes and delivers a result, and that result is none.
    EXPECT_FALSE(*placing.result);
    EXPECT_TRUE(desktop.calls().empty());
}

TEST_F(PlacementTest, ThePreconditionsAreReadInOrder) {
    const WindowID id = prepare(SimWindow{.frame = Rect(0, 0, 800, 600)});
    Duration took{};
    // The target equals the current frame, so nothing is written and the reads appear without any
    // waits or retries between them.
    place(FrameRequest{id, Rect(0, 0, 800, 600), std::nullopt, true}, took);
    std::vector<std::string> names;
    for (const SimCall& call : desktop.calls())
        if (call.kind == SimCallKind::read || call.kind == SimCallKind::settableQuery)
            names.push_back(call.name);
    // State comes before geometry, so a minimized or full screen window can be turned down without
    // reading its frame. The frame is then read twice, for the before and after values.
    EXPECT_EQ(names, (std::vector<std::string>{"AXMinimized", "AXFullScreen", "AXPosition", "AXSize",
                                               "AXPosition", "AXSize"}));
}

TEST_F(PlacementTest, CancellationDuringTheFirstSettleSkipsTheCorrections) {
    const WindowID id = prepare(SimWindow{.frame = Rect(0, 0, 1000, 900), .minimumSize = Size{700, 0}});
    Running<std::optional<FrameResult>> placing;
    start(service.place(FrameRequest{id, Rect(840, 0, 600, 900), Rect(0, 0, 1440, 900), true}), placing);
    // 10 ms falls inside the first wait of 75 ms, when the first round of writes is done and the
    // result has not been checked.
    loop.runFor(10ms);
    placing.handle.cancel();
    loop.runUntilIdle();

    ASSERT_TRUE(placing.finished && *placing.result);
    const FrameResult& result = **placing.result;
    // Left alone, this placement goes on to write the size again and move the window to 740,0.
    // Cancelled, it stops after the first three writes but still reports the frame it finds, 700
    // wide at x = 840.
    EXPECT_EQ(writes(), (std::vector<std::string>{"AXSize=600x900", "AXPosition=840,0", "AXSize=600x900"}));
    EXPECT_EQ(result.after, Rect(840, 0, 700, 900));
    EXPECT_FALSE(result.reachedTarget);
}

TEST_F(PlacementTest, TheOutcomeIsLoggedAndKeptInTheSnapshot) {
    const WindowID id = prepare(SimWindow{.frame = Rect(0, 0, 800, 600), .maximumSize = Size{500, 500}});
    Duration took{};
    const auto result = place(FrameRequest{id, Rect(10, 10, 600, 600), std::nullopt, true}, took);
    ASSERT_TRUE(result);
    // The placement logs a single line, and the discovery before it logs none.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].category, "Accessibility");
    EXPECT_EQ(log.lines[0].level, LogLevel::debug);
    EXPECT_EQ(log.lines[0].message, "A window reported a constrained or rejected frame.");

    // An application that stops answering is listed with the snapshot the placement left.
    desktop.app(1).windowsError = AXError::cannotComplete;
    const auto windows = discover({app});
    ASSERT_EQ(windows.size(), 1u);
    // The earlier discovery saw 800x600, so finding 500x500 here shows that the placement updated
    // the stored snapshot.
    EXPECT_EQ(windows[0].frame, result->after);
    EXPECT_EQ(result->after, Rect(10, 10, 500, 500));
}

TEST_F(PlacementTest, ADiscoveryDuringAWaitMayForgetTheWindow) {
    const WindowID id = prepare(SimWindow{.frame = Rect(0, 0, 800, 600)});
    Running<std::optional<FrameResult>> placing;
    start(service.place(FrameRequest{id, Rect(100, 100, 400, 300), std::nullopt, true}), placing);
    // Leaves the placement suspended in its wait, so that the discovery started below runs in the
    // middle of it.
    loop.runFor(10ms);
    desktop.app(1).windowsError = AXError::failure;
    Running<std::vector<ManagedWindow>> discovery;
    start(service.discover({app}, oneDisplay()), discovery);
    loop.runUntilIdle();

    ASSERT_TRUE(placing.finished && *placing.result);
    // The placement reaches its target although the record it began with is gone, so it must not
    // rely on that record after a wait.
    EXPECT_TRUE((*placing.result)->reachedTarget);
    EXPECT_TRUE(discovery.result->empty());
    // Finishing the placement does not bring the forgotten record back.
    EXPECT_FALSE(run(service.currentFrame(id)));
}

} // namespace
} // namespace quillmar::testing
