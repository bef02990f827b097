/*
 * Checks that a focused member of a stack is sent to the end of the stack's positional order, and
 * under which conditions that happens. A test opens windows on the simulated desktop, registers
 * them as one stack, focuses a member and then triggers a promotion, directly or through mouse
 * events. Promotion is delayed, so the virtual loop has to run before the batches recorded by the
 * coordinator say anything. The cases of a table share one fixture, so hover state is reset
 * between them, and recorded batches are cleared where a case may leave one.
 */
#include "services/StackHoverFixture.hpp"

namespace quillmar::testing {
namespace {

struct StackHoverPromotionTest : StackHoverTest {
    // Grows with each call of `stackAndFocus`, so the windows of one case do not share a process
    // with those of the next. It starts away from 1, the identifier that the precondition test
    // gives back to this program.
    std::int32_t nextPid = 40;

    // Opens the windows as one stack and focuses one of them.
    std::vector<StackedWindow> stackAndFocus(const std::vector<Rect>& frames, std::size_t focused, Rect area,
                                             StackRevealMode mode, bool cascade = false) {
        auto windows = openWindows(nextPid++, frames);
        placeStack(windows, area, mode, cascade);
        sim.desktop.userFocus(windows[focused].element);
        return windows;
    }

    // The windows of the last batch's stack, as indexes into `windows`.
    std::vector<std::size_t> promotedOrder(const std::vector<StackedWindow>& windows) const {
        std::vector<std::size_t> order;
        // No batch gives an empty order, which the case tables use for "nothing placed".
        if (coordinator.batches.empty())
            return order;
        // Identifiers that match none of the given windows are left out, so a foreign window shows
        // up as a shorter order.
        for (const WindowID& id : coordinator.batches.back().stacks.at(0).windows)
            for (std::size_t i = 0; i < windows.size(); ++i)
                if (windows[i].id() == id)
                    order.push_back(i);
        return order;
    }
};

// Exactly 4:1, the narrowest shape that the automatic mode orders by x; at 1599 by 400 it already
// orders by y.
const Rect wide(0, 25, 1600, 400);
// Top edges and left edges in opposite orders.
const std::vector<Rect> crossed{Rect(100, 200, 500, 300), Rect(136, 150, 500, 300), Rect(172, 100, 500, 300)};

// In `crossed` the order by x is 0, 1, 2 and by y 2, 1, 0. Focusing window 1 therefore gives 0, 2,
// 1 or 2, 0, 1, which tells the axes apart, and the other two keep their relative order. Window 0
// is already last by y, so no batch is expected for it.
TEST_F(StackHoverPromotionTest, MovesTheFocusedWindowLastInThePositionalOrder) {
    struct Case {
        const char* name;
        std::vector<Rect> frames;
        std::size_t focused;
        Rect area;
        StackRevealMode mode;
        bool cascade;
        std::vector<std::size_t> order; // empty: nothing placed
    };
    const Case cases[] = {
        {"top stack by y",
         {Rect(100, 100, 600, 400), Rect(100, 144, 600, 400), Rect(100, 188, 600, 400)},
         0,
         Rect(0, 25, 1440, 875),
         StackRevealMode::top,
         false,
         {1, 2, 0}},
        {"left stack by x",
         {Rect(100, 100, 600, 400), Rect(136, 100, 600, 400), Rect(172, 100, 600, 400)},
         1,
         Rect(0, 25, 1440, 875),
         StackRevealMode::left,
         false,
         {0, 2, 1}},
        {"automatic on a 4:1 area by x", crossed, 1, wide, StackRevealMode::automatic, false, {0, 2, 1}},
        {"automatic on a narrower area by y",
         crossed,
         1,
         Rect(0, 25, 1599, 400),
         StackRevealMode::automatic,
         false,
         {2, 0, 1}},
        {"a cascade by y whatever its area", crossed, 1, wide, StackRevealMode::left, true, {2, 0, 1}},
        {"already last", crossed, 0, Rect(0, 25, 1440, 875), StackRevealMode::top, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without both resets, a stack or batch of the previous case could pass for this one's.
        hover.reset();
        coordinator.batches.clear();
        const auto windows = stackAndFocus(c.frames, c.focused, c.area, c.mode, c.cascade);
        hover.schedulePromotion();
        loop.runFor(500ms);
        EXPECT_EQ(promotedOrder(windows), c.order);
        if (coordinator.batches.empty())
            continue;
        const PlacementBatch& batch = coordinator.batches.back();
        ASSERT_EQ(batch.requests.size(), windows.size());
        // Requests come in the new order, so request `i` belongs to window `order[i]`. For the
        // order 1, 2, 0 the first request names window 1 with the frame it was opened with: the
        // promotion changes which window is in front, not where the windows are.
        for (std::size_t i = 0; i < batch.requests.size(); ++i) {
            const auto& request = batch.requests[i];
            EXPECT_EQ(request.id, windows[c.order[i]].id());
            EXPECT_EQ(request.target, c.frames[c.order[i]]) << "asked to stay where it is";
            EXPECT_FALSE(request.resize);
            EXPECT_FALSE(request.usable);
        }
        EXPECT_FALSE(batch.report || batch.adoptAsManual || batch.recordHistory || batch.automaticBatch);
        EXPECT_EQ(batch.stacks.at(0).area, c.area);
        EXPECT_EQ(batch.stacks.at(0).mode, c.mode);
        EXPECT_EQ(batch.stacks.at(0).cascade, c.cascade);
    }
}

// The second trigger, at 100 ms, restarts the wait. At 250 ms nothing is placed although the first
// trigger is 250 ms old, and at 270 ms there is one batch, so the delay is more than 150 ms and at
// most 170 ms after the last trigger. The extra second shows that the first trigger was replaced
// and not queued.
TEST_F(StackHoverPromotionTest, TriggersCloseTogetherGiveOnePromotionAfterTheLast) {
    const auto windows = stackAndFocus(crossed, 1, wide, StackRevealMode::automatic);
    hover.schedulePromotion();
    loop.runFor(100ms);
    hover.schedulePromotion();
    hover.dismiss(); // leaves a scheduled promotion running
    loop.runFor(150ms);
    EXPECT_TRUE(coordinator.batches.empty());
    loop.runFor(20ms);
    EXPECT_EQ(coordinator.batches.size(), 1u);
    loop.runFor(1s);
    EXPECT_EQ(coordinator.batches.size(), 1u);
}

// Each case breaks one condition in a setup that would otherwise promote, since window 1 is
// focused and not last in its stack.
TEST_F(StackHoverPromotionTest, NothingHappensWhenThePreconditionsFail) {
    struct Case {
        const char* name;
        std::function<void(const std::vector<StackedWindow>&)> set;
    };
    const Case cases[] = {
        {"a button held", [&](const auto&) { sim.pointer.buttons = MouseButton::left; }},
        {"this program frontmost",
         [&](const auto& w) { sim.desktop.setCurrentProcessIdentifier(w[0].window.id.pid); }},
        {"a placement running", [&](const auto&) { coordinator.busy = true; }},
        {"no trust", [&](const auto&) { coordinator.trusted = false; }},
        {"the focused window in no group",
         [&](const auto&) {
             // Opened and focused but never placed, so it belongs to no stack.
             sim.desktop.userFocus(openWindows(nextPid++, {Rect(900, 600, 200, 100)})[0].element);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hover.reset();
        const auto windows = stackAndFocus(crossed, 1, wide, StackRevealMode::automatic);
        c.set(windows);
        hover.schedulePromotion();
        loop.runFor(500ms);
        EXPECT_TRUE(coordinator.batches.empty());
        // Undoes what the cases changed, apart from the focus, and waits again. A batch now would
        // mean that a refused promotion had been kept for later.
        sim.pointer.buttons = 0;
        sim.desktop.setCurrentProcessIdentifier(1);
        coordinator.busy = false;
        coordinator.trusted = true;
        loop.runFor(500ms);
        EXPECT_TRUE(coordinator.batches.empty()) << "not retried";
    }

    hover.reset();
    sim.desktop.addApplication(SimApplication{.pid = 90});
    sim.desktop.userFocus(sim.desktop.openWindow(90, SimWindow{}));
    // The two frames overlap by 50 points, so the group itself is valid and cannot be the reason
    // for the missing batch.
    hover.placed({FrameResult{WindowID{90, {}}, {}, Rect(0, 0, 100, 100), true},
                  FrameResult{WindowID{91, {}}, {}, Rect(0, 50, 100, 100), true}},
                 {StackPlacement{{WindowID{90, {}}, WindowID{91, {}}}, wide}});
    hover.schedulePromotion();
    loop.runFor(500ms);
    EXPECT_TRUE(coordinator.batches.empty()) << "a frontmost application without a bundle identifier";
}

// Here the mouse events schedule the promotion; the test does not ask for it. The point 300, 300
// lies inside all three frames of `crossed`, and 1000, 800 lies outside them.
TEST_F(StackHoverPromotionTest, AClickWithoutADragInsideAStackedWindowPromotes) {
    struct Case {
        const char* name;
        Point at;
        bool drag;
        bool promotes;
    };
    const Case cases[] = {
        {"click inside", {300, 300}, false, true},
        {"press, drag and release inside", {300, 300}, true, false},
        {"click outside every member", {1000, 800}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hover.reset();
        coordinator.batches.clear();
        stackAndFocus(crossed, 1, wide, StackRevealMode::automatic);
        pointAt(c.at, EventType::leftMouseDown);
        // The drag has the same point as the press, so the event itself rules out a click, not a
        // distance.
        if (c.drag)
            pointAt(c.at, EventType::leftMouseDragged);
        pointAt(c.at, EventType::leftMouseUp);
        loop.runFor(500ms);
        EXPECT_EQ(coordinator.batches.size(), c.promotes ? 1u : 0u);
    }
}

} // namespace
} // namespace quillmar::testing
