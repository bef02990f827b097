/*
 * Runs batches of window placements through the queue and checks what they leave behind: window
 * frames, the message, the history, the busy flag and the handover to the hover monitor. The first
 * two fixtures drive a whole coordinator over the simulated desktop: windows open with a chosen
 * way of answering, a batch is placed, the loop runs it, and a hook on the simulated calls can
 * change the world midway. The last fixture builds the queue alone on published values of its own
 * and records its callbacks in order. Windows must be discovered before a request is built, since
 * requests name them by id.
 */
#include "PlacementFixture.hpp"
#include "app/AutomaticPass.hpp"

#include "app/Detachments.hpp"
#include "app/PlacementQueue.hpp"
#include "layouts/TilingEngine.hpp"
#include "support/SimAccessibilityFixture.hpp"

namespace quillmar::testing {
namespace {

using namespace std::chrono_literals;

// How a window answers when it is placed.
// `stepShort` windows size in steps of 7 and land up to a step short; `toldSteps` windows also tell them.
enum class Answer { reaches, stays, unplaceable, fixedSize, alreadyThere, stepShort, toldSteps };

// `elements` and `ids` run in parallel: index i is the window titled "w" + i of pid 100 + i in
// both. `ids` is filled only at the end of openAll(), so request() and tile() may not be called
// before it.
struct Queue : PlacementTest {
    std::vector<AXElement> elements;
    std::vector<WindowID> ids;

    // One window per answer, each of its own application, discovered.
    void openAll(const std::vector<Answer>& answers) {
        for (std::size_t i = 0; i < answers.size(); ++i) {
            SimWindow spec;
            spec.movable = answers[i] != Answer::unplaceable;
            spec.resizable = answers[i] != Answer::fixedSize;
            // Writes that take effect only long after they are read back.
            if (answers[i] == Answer::stays)
                spec.applyDelay = 10s;
            // tile() asks for 180 × 200, and neither is a multiple of 7 (25 × 7 = 175, 28 × 7 =
            // 196), so a window that counts its steps from zero cannot take that size exactly.
            if (answers[i] == Answer::stepShort || answers[i] == Answer::toldSteps)
                spec.sizeStep = Size{7, 7};
            spec.reportsSizeConstraints = answers[i] == Answer::toldSteps;
            // Windows start 50 apart and 300 × 300: the first at x = 10, the second at x = 60.
            // Tests that expect a window untouched compare with these numbers, and the rules for
            // test.app100 and test.app101 carry the pids of the first two.
            elements.push_back(open(100 + static_cast<int>(i), Rect(10.0 + 50 * i, 40, 300, 300),
                                    "w" + std::to_string(i), spec));
        }
        // The ids exist only once the first discovery has published the snapshots, so the windows
        // are opened before the start and looked up after it.
        begin();
        for (std::size_t i = 0; i < answers.size(); ++i)
            ids.push_back(id("w" + std::to_string(i)));
    }

    // A fresh coordinator over a desktop without the windows of an earlier case.
    void reset() {
        // The coordinator goes first, so that none is left to react while the windows close. The
        // loop then drains what is still pending before the lists are emptied. In the first case
        // of a test there is nothing open yet and the loop over the elements does nothing.
        coordinator.reset();
        for (const AXElement element : elements)
            sim.desktop.userClose(element);
        loop.runUntilIdle();
        elements.clear();
        ids.clear();
    }

    FrameRequest request(std::size_t i, Rect target) { return FrameRequest{ids[i], target, usable, true}; }
    // Tiles are 180 wide at a distance of 200, so they never overlap: the first covers x 100 to
    // 280, the second 300 to 480, and the fourth ends at 880, well inside the screen. Their size
    // differs from the opening 300 × 300, so a changed frame shows that a window was placed.
    FrameRequest tile(std::size_t i) { return request(i, Rect(100.0 + 200 * i, 100, 180, 200)); }

    // Runs `fn` once, at the first position write of the batch.
    void atFirstWrite(std::function<void()> fn) {
        // The flag is shared through a pointer because a std::function may be copied, and each
        // copy must see that `fn` has run. The hook stays installed afterwards; the flag is then
        // what keeps the references captured by `fn` from being used again.
        sim.desktop.setCallHook(
            [fn = std::move(fn), done = std::make_shared<bool>(false)](const SimCall& call) {
                // The flag is set before `fn` runs, so a position write set off by `fn` itself
                // cannot start it a second time.
                if (!*done && call.kind == SimCallKind::write && call.name == AXName::position) {
                    *done = true;
                    fn();
                }
            });
    }
};

// A refused batch leaves no trace: no frame changes, no message despite `report`, and no
// completion call. That differs from a batch that was accepted and then cancelled, which does call
// its completion.
TEST_F(Queue, RefusesSilentlyWithoutTrustWhileBusyOrEmpty) {
    openAll({Answer::reaches});
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool empty;
    };
    const Case cases[] = {
        {"empty", [] {}, true},
        {"busy", [this] { app().busy = true; }, false},
        {"untrusted", [this] { app().trusted = false; }, false},
    };
    for (const Case& c : cases) {
        c.arrange();
        // Compared with its value before the call and not with false, since the busy case has
        // raised the flag itself and a refusal must not lower it.
        const bool busy = app().busy.get();
        bool completed = false;
        app().place(PlacementBatch{.requests = c.empty ? std::vector<FrameRequest>{} : std::vector{tile(0)},
                                   .report = true,
                                   .completion = [&] { completed = true; }});
        // The loop runs before the checks, so a completion or a move that was merely postponed
        // would be caught too.
        loop.runUntilIdle();
        EXPECT_EQ(app().busy.get(), busy) << c.name;
        EXPECT_FALSE(completed) << c.name;
        EXPECT_EQ(app().message.get(), "") << c.name;
        EXPECT_EQ(frame(elements[0]), Rect(10, 40, 300, 300)) << c.name;
    }
}

TEST_F(Queue, ReportsTheOutcome) {
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        bool stack;
        std::string message;
    };
    // The counts separate windows that moved from windows that reached their target. In "two
    // moved, one reached" the first window does both, the fixed-size one moves but keeps 300 ×
    // 300, and the unplaceable one does neither: 2 changed, 1 of 3 reached. A single window that
    // accepts writes but shows no effect turns "could not be moved" into "kept their current
    // frames". The last two cases differ only in whether the window tells its steps; if it does,
    // landing short of the target counts as reaching it.
    const Case cases[] = {
        {"three reach", {Answer::reaches, Answer::reaches, Answer::reaches}, false, "3 windows placed."},
        {"one reaches", {Answer::reaches}, false, "Window placed."},
        {"a stack of four",
         {Answer::reaches, Answer::reaches, Answer::reaches, Answer::reaches},
         true,
         "4 windows aligned in the stack."},
        {"already there", {Answer::alreadyThere}, false, "Window placed."},
        {"two unplaceable, one stays",
         {Answer::unplaceable, Answer::unplaceable, Answer::stays},
         false,
         "The windows kept their current frames. The requested geometry was constrained or rejected."},
        {"none placeable",
         {Answer::unplaceable, Answer::unplaceable},
         false,
         "The windows could not be moved."},
        {"two moved, one reached",
         {Answer::reaches, Answer::fixedSize, Answer::unplaceable},
         false,
         "Changed 2 windows. 1 of 3 reached the requested frame."},
        {"a step short", {Answer::stepShort}, false, "Changed 1 window. 0 of 1 reached the requested frame."},
        {"a step short of a size the window told", {Answer::toldSteps}, false, "Window placed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        openAll(c.answers);
        PlacementBatch batch{.report = true, .recordHistory = true};
        std::vector<Rect> targets;
        if (c.stack) {
            // The targets are computed from the same area, style and reveal mode that the
            // StackPlacement below carries. The windows take the planned 800 × 600, so the slots
            // hold and the message can speak of a stack.
            const Rect area = app().area(app().displays.get()[0]);
            std::vector<Size> sizes(c.answers.size(), Size{800, 600});
            targets =
                TilingEngine::stack(sizes, area, TilingEngine::StackStyle::desktop, StackRevealMode::top);
            batch.stacks = {
                StackPlacement{ids, area, TilingEngine::StackStyle::desktop, StackRevealMode::top}};
        }
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            batch.requests.push_back(c.answers[i] == Answer::alreadyThere ? request(i, frame(elements[i]))
                                     : c.stack                            ? request(i, targets[i])
                                                                          : tile(i));
        app().place(std::move(batch));
        // Busy is raised before place() returns, not when the loop first runs, so a second batch
        // placed right behind this one would find the queue taken.
        EXPECT_TRUE(app().busy.get());
        loop.runUntilIdle();
        EXPECT_FALSE(app().busy.get());
        EXPECT_EQ(app().message.get(), c.message);
        // The comparison takes in the whole list of answers, so this check applies only to the
        // case with a single window that already stands at its target.
        if (c.answers == std::vector{Answer::alreadyThere}) {
            EXPECT_TRUE(app().placementQueue().history().original.empty())
                << "no move and no original: no history";
        }
    }
}

TEST_F(Queue, KeepsTheFirstOriginalAndTheLatestPrevious) {
    openAll({Answer::reaches, Answer::reaches});
    const Rect start = frame(elements[0]);
    for (const Rect target : {Rect(100, 100, 400, 400), Rect(500, 100, 400, 400)}) {
        app().place(PlacementBatch{.requests = {request(0, target)}, .recordHistory = true});
        loop.runUntilIdle();
    }
    // Both placements moved this window. The original stays at the opening frame (10, 40, 300,
    // 300), while the previous frame is overwritten each time and ends as the first target, which
    // the second placement replaced.
    EXPECT_EQ(app().placementQueue().history().original.at(ids[0]), start);
    EXPECT_EQ(app().placementQueue().history().previous.at(ids[0]), Rect(100, 100, 400, 400));
    EXPECT_EQ(snapshot("w0").frame, Rect(500, 100, 400, 400));

    // A drop that leaves the window where it stands still records the frame before the drag.
    const Rect dropped = frame(elements[1]);
    app().place(PlacementBatch{.requests = {request(1, dropped)},
                               .original = Rect(700, 500, 300, 300),
                               .adoptAsManual = true,
                               .recordHistory = true});
    loop.runUntilIdle();
    // The original is the frame handed in with the batch, although the simulated window never
    // stood there; this window had no recorded original yet. The previous frame is still the one
    // it had when the batch began.
    EXPECT_EQ(app().placementQueue().history().original.at(ids[1]), Rect(700, 500, 300, 300));
    EXPECT_EQ(app().placementQueue().history().previous.at(ids[1]), dropped);
}

TEST_F(Queue, StopsAsTheBatchKindAsks) {
    struct Case {
        const char* name;
        bool automaticBatch;
        bool stacks;
        std::function<void(Queue&)> meanwhile;
        std::size_t placed;
        // The hover monitor hears of the batch only while the displays stay as they were.
        bool handsOver;
    };
    const auto unplug = [](Queue& q) { q.app().displays = std::vector<DisplayInfo>{}; };
    // The display the batch places onto stays; nothing placed onto a display that went is placed.
    const auto plugIn = [](Queue& q) {
        std::vector<DisplayInfo> list = q.app().displays.get();
        list.push_back(DisplayInfo{"9", "Another", Rect(1440, 0, 800, 600), Rect(1440, 25, 800, 575)});
        q.app().displays = std::move(list);
    };
    // Sets the drag feature's pressed flag as well as the pointer's button. reset() touches
    // neither, so both are put back at the end of each case.
    const auto drag = [](Queue& q) {
        q.features.drag->isPressed = true;
        q.sim.pointer.buttons = MouseButton::left;
    };
    // The interruption comes at the first window's position write, and a stop lets the window in
    // hand finish. A stopped batch therefore counts 1 placed window, not 0, and one that carries
    // on counts 3. A drag stops the automatic batch but not the one-off; a display that is added
    // does not stop the one-off either, though the hover monitor is then not told.
    const Case cases[] = {
        {"automatic, displays change", true, false, unplug, 1, false},
        {"automatic, a drag holds the button", true, false, drag, 1, true},
        {"one-off tiling, displays change", false, false, plugIn, 3, false},
        {"one-off, a drag", false, false, drag, 3, true},
        {"a stack, displays change", false, true, unplug, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        openAll({Answer::reaches, Answer::reaches, Answer::reaches});
        // On in every case, the one-off ones too, so whether a reflow is asked for depends only on
        // whether the batch stopped.
        app().automatic = true;
        const std::vector<Rect> before{frame(elements[0]), frame(elements[1]), frame(elements[2])};
        atFirstWrite([&] { c.meanwhile(*this); });
        PlacementBatch batch{.requests = {tile(0), tile(1), tile(2)}, .automaticBatch = c.automaticBatch};
        if (c.stacks)
            batch.stacks = {StackPlacement{ids, Rect(8, 33, 1424, 859)}};
        // Cleared together with the hover calls after the setup, so that what is read below can
        // only come from this batch.
        app().forceReflow = false;
        features.hover->calls.clear();
        app().place(std::move(batch));
        // Up to the end of the batch, before the refresh it requests consumes the reflow.
        loop.runUntil([&] { return !app().busy.get(); }, 1s);
        std::size_t placed = 0;
        for (std::size_t i = 0; i < 3; ++i)
            placed += frame(elements[i]) != before[i];
        EXPECT_EQ(placed, c.placed);
        EXPECT_FALSE(app().busy.get());
        // Derived from the expected count: fewer than the three requested windows means the batch
        // was cut short and the rest still has to be tiled.
        const bool stopped = c.placed < 3;
        EXPECT_EQ(app().forceReflow, stopped) << "a stop asks for a reflow while tiling is on";
        const auto& calls = features.hover->calls;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "placed"), c.handsOver ? 1 : 0);
        features.drag->isPressed = false;
        sim.pointer.buttons = 0;
    }
}

// Each window of an automatic batch is checked again when its turn comes. The first is already
// being moved and its rule is kept; the second has lost its rule; the third and fourth are plain
// tiling, which is switched off by then. Only the first may end up with a new frame.
TEST_F(Queue, AutomaticBatchesFollowTheSwitchAndTheRules) {
    openAll({Answer::reaches, Answer::reaches, Answer::reaches, Answer::reaches});
    const PlacementRule keep{.bundle = "test.app100", .region = Snap::left};
    const PlacementRule deleted{.bundle = "test.app101", .region = Snap::right};
    app().updatePreferences([&](Preferences& p) { p.rules = {keep, deleted}; });
    app().automatic = true;
    // Lets whatever the rules and the switch set off come to rest, so that `before` holds settled
    // frames and later differences belong to the batch below.
    loop.runUntilIdle();
    const std::vector<Rect> before{frame(elements[0]), frame(elements[1]), frame(elements[2]),
                                   frame(elements[3])};
    // Tiling switched off and one rule deleted while the first window moves.
    atFirstWrite([&] {
        app().automatic = false;
        app().updatePreferences([&](Preferences& p) { p.rules = {keep}; });
    });
    sim.desktop.clearCalls();
    app().place(PlacementBatch{.requests = {tile(0), tile(1), tile(2), tile(3)},
                               .automaticBatch = true,
                               .ruleApplications = {{ids[0], keep}, {ids[1], deleted}},
                               .recordHistory = true});
    // Up to the end of the batch: the refresh after it applies the rules again, since they changed.
    loop.runUntil([&] { return !app().busy.get(); }, 1s);
    EXPECT_NE(frame(elements[0]), before[0]);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(frame(elements[i]), before[i]) << i;
    EXPECT_FALSE(app().automaticPass().appliedRules().contains(ids[1]));
}

TEST_F(Queue, LosingTrustCancelsButStillFinishes) {
    // Trust goes away on the desktop alone at first; the coordinator learns of it through
    // checkPermission(). The 10 ms let the batch reach its first write before that, so the
    // cancellation meets a batch that is under way.
    openAll({Answer::reaches, Answer::reaches});
    bool completed = false;
    atFirstWrite([&] { sim.desktop.setTrusted(false); });
    app().place(PlacementBatch{
        .requests = {tile(0), tile(1)}, .report = true, .completion = [&] { completed = true; }});
    loop.runFor(10ms);
    app().checkPermission();
    loop.runUntilIdle();
    EXPECT_FALSE(app().busy.get());
    EXPECT_TRUE(completed);
    EXPECT_NE(app().message.get(), "");
    // The second window's opening frame, x = 10 + 50 × 1: the batch ended before its turn.
    EXPECT_EQ(frame(elements[1]), Rect(60, 40, 300, 300));
}

// Tests the second pass over a stack: after each member has been placed at its planned slot, the
// slots are computed again from the sizes the windows really took, and members that are off are
// moved.
struct Alignment : Queue {
    // The usable rectangle drawn in by 8 on each side: x 0 + 8, y 25 + 8 = 33, width 1440 − 16 =
    // 1424, height 875 − 16 = 859.
    const Rect area{8, 33, 1424, 859};

    // Places the windows at the stack's planned 800 × 600 slots and answers the final frames.
    std::vector<Rect> stackUp(bool cascade, std::function<void()> meanwhile = {}) {
        // The cascade is planned from the number of windows and the area alone; the desktop stack
        // needs a size for each member and assumes 800 × 600.
        std::vector<Rect> planned =
            cascade ? TilingEngine::cascade(static_cast<int>(ids.size()), area)
                    : TilingEngine::stack(std::vector<Size>(ids.size(), Size{800, 600}), area,
                                          TilingEngine::StackStyle::desktop, StackRevealMode::top);
        PlacementBatch batch{.report = true};
        for (std::size_t i = 0; i < ids.size(); ++i)
            batch.requests.push_back(
                FrameRequest{ids[i], planned[i], cascade ? std::optional(usable) : std::nullopt});
        batch.stacks = {
            StackPlacement{ids, area, TilingEngine::StackStyle::desktop, StackRevealMode::top, cascade}};
        if (meanwhile) {
            // After the first-pass placements, at the first aligning move.
            sim.desktop.setCallHook([meanwhile, n = ids.size(),
                                     writes = std::make_shared<std::size_t>(0)](const SimCall& call) {
                // With n windows the first pass makes n position writes, one for each, so write n
                // + 1 is the first of the alignment; with four windows that is the fifth. The
                // count must stay in step with this: a second write for a member in the first pass
                // would fire the callback too early. Testing for equality makes it fire once.
                if (call.kind == SimCallKind::write && call.name == AXName::position && ++*writes == n + 1)
                    meanwhile();
            });
        }
        app().place(std::move(batch));
        loop.runUntilIdle();
        std::vector<Rect> frames;
        for (const AXElement element : elements)
            frames.push_back(frame(element));
        return frames;
    }
};

TEST_F(Alignment, MembersThatTookThePlannedSizeAreNotPlacedAgain) {
    openAll({Answer::reaches, Answer::reaches, Answer::reaches});
    stackUp(false);
    // One write for each member from the first pass. An aligning move would raise the count, even
    // one that left the frame as it was.
    EXPECT_EQ(positionWrites(), 3u);
    EXPECT_EQ(app().message.get(), "3 windows aligned in the stack.");
}

TEST_F(Alignment, AFixedSizeRecomputesTheSlotsAndOnlyMoves) {
    openAll({Answer::reaches, Answer::fixedSize, Answer::reaches});
    // Set directly on the simulated window, since one that is not resizable would not take the
    // size through a write. It answers the planned 800 × 600 with 900 × 700, which makes the
    // planned slots wrong.
    sim.desktop.window(elements[1]).frame.size = Size{900, 700};
    const std::vector<Rect> frames = stackUp(false);
    const std::vector<Size> sizes{Size{800, 600}, Size{900, 700}, Size{800, 600}};
    EXPECT_EQ(frames,
              TilingEngine::stack(sizes, area, TilingEngine::StackStyle::desktop, StackRevealMode::top));
    // Size writes are expected while the first pass places the windows. The time on the loop's
    // clock tells the passes apart: from 300 ms on, only positions may be written.
    for (const SimCall& call : sim.desktop.calls(SimCallKind::write))
        EXPECT_TRUE(call.name != AXName::size || call.time < 300ms) << "alignment never resizes";
}

TEST_F(Alignment, ACascadeKeepsTheSizesWindowsTook) {
    openAll({Answer::reaches, Answer::fixedSize, Answer::reaches});
    const std::vector<Rect> frames = stackUp(true);
    const std::vector<Rect> steps = TilingEngine::cascade(3, area);
    // Origins follow the plan for all three, also for the middle window, which kept its 300 × 300;
    // its odd size does not shift the steps of the others.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(frames[i].origin, steps[i].origin) << i;
    EXPECT_EQ(frames[1].size, (Size{300, 300}));
}

TEST_F(Alignment, ADisplayChangeEndsThePass) {
    openAll({Answer::reaches, Answer::fixedSize, Answer::fixedSize, Answer::fixedSize});
    // Three of the four members refuse the planned size, so the alignment has several moves to
    // make and ending after the first one can be seen.
    for (const AXElement element : elements)
        if (!sim.desktop.window(element).resizable)
            sim.desktop.window(element).frame.size = Size{1000, 700};
    std::size_t moves = 0;
    const std::vector<Rect> frames = stackUp(false, [&] {
        ++moves;
        app().displays = std::vector<DisplayInfo>{};
    });
    EXPECT_EQ(moves, 1u);
    // Four writes from the first pass and one from the alignment. The move during which the
    // displays changed still goes through; the members after it stay where the first pass put
    // them.
    EXPECT_EQ(positionWrites(), 4u + 1u) << "one member moved by alignment, then it stopped";
    const auto& calls = features.hover->calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "placed"), 0)
        << "no stacks handed over after a display change";
}

// The queue alone, over the accessibility service; what it tells the coordinator is written down in order.
struct QueuePart : SimAccessibilityTest {
    RunningApp application =
        addApp(1, {Rect(10, 40, 300, 300), Rect(400, 40, 300, 300), Rect(800, 40, 300, 300)});
    Published<bool> trusted{true};
    Published<bool> automatic{true};
    Published<bool> busy{false};
    Published<std::vector<DisplayInfo>> displays{oneDisplay()};
    Published<std::vector<ManagedWindow>> windows;
    Published<std::optional<ManagedWindow>> focused;
    Published<std::string> message;
    Preferences preferences;
    Detachments detachments;
    Localizer localizer;
    // One list for all callbacks, so the tests can check the order between different kinds of them
    // and also notice one that should not have come.
    std::vector<std::string> told;
    std::vector<WindowID> ids;
    // Declared last, so it is built after everything it is given and destroyed before it; its
    // callbacks use `told`, `ids` and `preferences` through this fixture.
    PlacementQueue queue{
        loop, service, detachments, localizer,
        PlacementQueueView{
            .trusted = trusted,
            .automatic = automatic,
            .busy = busy,
            .displays = displays,
            .windows = windows,
            .focused = focused,
            .message = message,
            .preferences = [this]() -> const Preferences& { return preferences; },
            .dragHeld = [] { return false; },
            .requestRefresh = [this](bool reflow) { told.push_back(reflow ? "reflow" : "refresh"); },
            .starting = [this] { told.push_back("starting"); },
            .placed =
                [this](const std::vector<FrameResult>& results, const std::vector<StackPlacement>&) {
                    // Counts the results, not the requests: a batch of three that drops one window
                    // is told as "placed 2".
                    told.push_back("placed " + std::to_string(results.size()));
                },
            .ruleApplied = [this](const WindowID& id,
                                  const PlacementRule&) { told.push_back("rule " + name(id)); },
            .adopted = [this](const WindowID& id) { told.push_back("adopted " + name(id)); },
        }};

    void SetUp() override {
        windows = discover({application});
        for (const ManagedWindow& window : windows.get())
            ids.push_back(window.id);
    }

    // The window's index in discovery order. An id that is not in the list comes out as the number
    // of windows, here "3", and so shows up as a mismatch in the told list.
    std::string name(const WindowID& id) const {
        return std::to_string(std::find(ids.begin(), ids.end(), id) - ids.begin());
    }
    FrameRequest tile(std::size_t i) {
        return FrameRequest{ids[i], Rect(100.0 + 200 * i, 100, 180, 200), std::nullopt, true};
    }
    // Reads the published snapshot and not the simulated window, so the tests also cover the queue
    // writing the new frame back to the list.
    Rect published(std::size_t i) const { return windows.get().at(i).frame; }
};

// Stands for a workspace restore: lets go of its place and hands over to its own batch.
Task<void> handOver(PlacementQueue* queue, PlacementBatch batch, bool* ran) {
    *ran = true;
    // The place has to be released first, as the queue would otherwise refuse this batch like any
    // other that comes while it is held.
    queue->release();
    queue->place(std::move(batch));
    co_return;
}

TEST_F(QueuePart, AHeldPlaceKeepsBatchesOutUntilItHandsOverAndNothingStartsOnceStopped) {
    bool ran = false;
    // Holding raises busy at once, while the task itself runs only with the loop. The batch for
    // window 1 comes in between and is refused, although the place is free again a little later.
    queue.hold(handOver(&queue, PlacementBatch{.requests = {tile(0)}}, &ran));
    EXPECT_TRUE(busy.get());
    queue.place(PlacementBatch{.requests = {tile(1)}});
    loop.runUntilIdle();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(busy.get());
    EXPECT_EQ(published(0), tile(0).target);
    EXPECT_NE(published(1), tile(1).target) << "refused while the place was held";
    // A single "starting" shows that neither the hold nor the refused batch told the coordinator
    // anything; only the batch handed over did.
    EXPECT_EQ(told, (std::vector<std::string>{"starting", "placed 1", "refresh"}));

    // After stop() a held task is not even begun, which is why `ran` is cleared and watched again,
    // and a plain batch is refused without raising busy.
    queue.stop();
    ran = false;
    queue.hold(handOver(&queue, PlacementBatch{.requests = {tile(1)}}, &ran));
    queue.place(PlacementBatch{.requests = {tile(2)}});
    loop.runUntilIdle();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(busy.get());
    EXPECT_NE(published(2), tile(2).target);
}

TEST_F(QueuePart, AnAutomaticBatchRunsTheLastKeptCommandBeforeItsRefresh) {
    const PlacementRule kept{.bundle = "kept"};
    const PlacementRule deleted{.bundle = "deleted"};
    // Only one of the two rules is still in the preferences when the batch runs. The request tied
    // to the missing one is dropped, while the request without a rule goes through because tiling
    // is on.
    preferences.rules = {kept};
    queue.place(PlacementBatch{.requests = {tile(0), tile(1), tile(2)},
                               .automaticBatch = true,
                               .ruleApplications = {{ids[0], kept}, {ids[1], deleted}},
                               .recordHistory = true});
    EXPECT_TRUE(queue.automaticRunning());
    // Just one command is kept: the second replaces the first. It runs after the results are
    // handed over and before the refresh.
    queue.defer([this] { told.push_back("first command"); });
    queue.defer([this] { told.push_back("last command"); });
    loop.runUntilIdle();
    EXPECT_EQ(told, (std::vector<std::string>{"starting", "rule 0", "placed 2", "last command", "refresh"}));
    EXPECT_NE(published(1), tile(1).target) << "its rule went meanwhile";
    EXPECT_TRUE(queue.history().previous.contains(ids[2]));

    // A command kept during a batch of the user's own waits for the next automatic one.
    told.clear();
    queue.defer([this] { told.push_back("kept command"); });
    // This batch is not automatic, so the kept command is absent from the list below. Adopting a
    // window as manual is told before the results.
    queue.place(PlacementBatch{.requests = {tile(1)}, .adoptAsManual = true});
    loop.runUntilIdle();
    EXPECT_EQ(told, (std::vector<std::string>{"starting", "adopted 1", "placed 1", "refresh"}));
}

} // namespace
} // namespace quillmar::testing
