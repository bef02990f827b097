/*
 * Follows a preview panel through hovering over a stack of three windows, in virtual time. A
 * pointer move onto a covered window's strip marks it as hovered and starts a delay; then the
 * window is captured and shown, and captured again at intervals while a tick watches whether the
 * conditions still hold. Leaving the strip, a press or scroll, a lost precondition or a change of
 * the groups takes the preview away. Delays pass when a test runs the loop, so each wait has to be
 * spelled out.
 */
#include "services/StackHoverFixture.hpp"

namespace quillmar::testing {
namespace {

// Three windows of one application stacked by their top edges, 44 points apart: the back one's strip
// runs from y 100 to 144 uncovered and on to 156 over the middle one.
struct StackHoverPreviewTest : StackHoverTest {
    std::vector<StackedWindow> stack;

    StackHoverPreviewTest() {
        stack =
            openWindows(20, {Rect(100, 100, 600, 400), Rect(100, 144, 600, 400), Rect(100, 188, 600, 400)},
                        {"Back", "", "Front"});
        capture.setColour(stack[0].number, 0xFFFF0000u);
        capture.setColour(stack[1].number, 0xFF00FF00u);
        capture.setColour(stack[2].number, 0xFF0000FFu);
        placeStack(stack, Rect(0, 25, 1440, 875));
    }

    const StackedWindow& back() const { return stack[0]; }

    // Points at the back window's strip and waits out the delay.
    void previewBack(double x = 300) {
        // y 120 lies in the back window's uncovered band (100 to 144), and 250 ms outlasts the 0.2
        // s delay. The ASSERT below leaves just this helper, so a calling test goes on after a
        // failure.
        pointAt({x, 120});
        loop.runFor(250ms);
        ASSERT_TRUE(hover.preview()) << "no preview at x " << x;
    }
};

TEST_F(StackHoverPreviewTest, ShowsTheCoveredWindowAfterTheDelayAndRefreshesItEverySecondUntilACaptureFails) {
    pointAt({300, 120});
    EXPECT_EQ(hover.hoveredIDs(), std::unordered_set<WindowID>{back().id()});
    loop.runFor(190ms);
    EXPECT_TRUE(panel.shown.empty());
    loop.runFor(20ms);
    ASSERT_EQ(panel.shown.size(), 1u);
    EXPECT_TRUE(panel.visible);
    EXPECT_EQ(panel.shown[0].colour, 0xFFFF0000u) << "the back window's own image";
    EXPECT_EQ(panel.shown[0].title, "App 20 \u2014 Back");
    EXPECT_EQ(panel.shown[0].imageSize, (PixelSize{1200, 800})) << "720 points wide at most, at scale 2";
    // The 600 by 400 window is scaled by 0.6 to 360 by 240; the large size further down scales it
    // by 0.8 to 480 by 320.
    EXPECT_EQ(panel.shown[0].layout.image.size, (Size{360, 240}));
    // 28 to the right of the pointer; centred on it, it would reach above the visible frame, so it
    // stays 8 points below the 25-point bar.
    EXPECT_EQ(panel.shown[0].layout.panel, Rect(328, 33, 376, 282));
    ASSERT_TRUE(hover.preview());
    EXPECT_EQ(hover.preview()->coveredBy, (std::vector<Rect>{stack[2].window.frame, stack[1].window.frame}));

    coordinator.updatePreferences([](Preferences& p) { p.previewSize = PreviewSize::large; });
    loop.runFor(1s);
    ASSERT_EQ(panel.shown.size(), 2u);
    EXPECT_EQ(panel.shown[1].layout.image.size, (Size{480, 320})) << "a new size shows at the next refresh";

    capture.captureFails = true;
    // This second reaches the refresh that fails. Refreshing would go on capturing during the next
    // three seconds, so an equal count shows that the failure ended it.
    loop.runFor(1s);
    const auto attempts = capture.captures().size();
    loop.runFor(3s);
    EXPECT_EQ(capture.captures().size(), attempts) << "refreshing ended";
    EXPECT_EQ(panel.shown.size(), 2u);
    EXPECT_TRUE(panel.visible) << "the last image stays up";
}

TEST_F(StackHoverPreviewTest, TheSameHoveredStripsKeepTheirDelayAndAZeroDelayShowsAtOnce) {
    pointAt({300, 120});
    loop.runFor(100ms);
    pointAt({320, 121});
    // That makes 210 ms since entering the strip but 110 ms since the last move, so a restarted
    // delay would still be running.
    loop.runFor(110ms);
    EXPECT_EQ(panel.shown.size(), 1u) << "0.2 s after entering the strip, not after the last move";

    pointAt({900, 700});
    EXPECT_FALSE(panel.visible);
    coordinator.updatePreferences([](Preferences& p) { p.previewDelay = 0; });
    // Virtual time stands still while ready work runs, so equal times mean that no timer was
    // waited for.
    const auto before = loop.now();
    pointAt({300, 120});
    EXPECT_EQ(panel.shown.size(), 2u);
    EXPECT_EQ(loop.now(), before);
}

TEST_F(StackHoverPreviewTest, CaptionsWithTheApplicationAndAnyTitle) {
    previewBack();
    EXPECT_EQ(panel.shown.back().title, "App 20 \u2014 Back");
    pointAt({300, 170}); // the middle window's strip, above the front window: leaving the strip dismisses
    EXPECT_FALSE(panel.visible);
    pointAt({301, 170}); // the next move starts hovering there
    loop.runFor(250ms);
    ASSERT_TRUE(hover.preview());
    EXPECT_EQ(hover.preview()->window.id, stack[1].id());
    // The middle window's title is empty, so the caption is the application name without a dash.
    EXPECT_EQ(panel.shown.back().title, "App 20");
}

TEST_F(StackHoverPreviewTest, TheFrontWindowIsNeverPreviewedNorTriedAgainOnItsStrip) {
    pointAt({300, 210});
    loop.runFor(250ms);
    pointAt({320, 215});
    loop.runFor(2s);
    EXPECT_TRUE(panel.shown.empty());
    EXPECT_TRUE(capture.captures().empty());
    // The front window stays hovered without a preview, and the second move on its strip causes no
    // new try. In the hit test below, a blocked strip clears the hovering so that a later move can
    // retry.
    EXPECT_EQ(hover.hoveredIDs(), std::unordered_set<WindowID>{stack[2].id()});
}

TEST_F(StackHoverPreviewTest, AShownPreviewFollowsThePointerAlongTheStripOnly) {
    previewBack();
    pointAt({500, 130});
    EXPECT_TRUE(panel.visible);
    pointAt({500, 150}); // still in the strip, but over the middle window
    EXPECT_FALSE(panel.visible);
    EXPECT_FALSE(hover.preview());
}

TEST_F(StackHoverPreviewTest, ButtonsScrollsAndHeldButtonsDismiss) {
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"scroll", [&] { press(EventType::scrollWheel); }},
        {"right press", [&] { press(EventType::rightMouseDown); }},
        {"left press", [&] { press(EventType::leftMouseDown); }},
        {"a button held at the tick",
         [&] {
             // No event is sent here: the tick has to notice the held button from the pointer
             // state.
             sim.pointer.buttons = MouseButton::middle;
             loop.runFor(300ms);
         }},
    };
    double x = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.pointer.buttons = 0;
        previewBack(x += 20);
        c.act();
        EXPECT_FALSE(panel.visible);
        EXPECT_FALSE(hover.preview());
        EXPECT_TRUE(hover.hoveredIDs().empty());
    }
}

TEST_F(StackHoverPreviewTest, NothingIsHoveredWithoutThePreconditions) {
    struct Case {
        const char* name;
        std::function<void(bool)> set;
    };
    const Case cases[] = {
        {"no capture permission", [&](bool off) { capture.granted = !off; }},
        {"previews switched off",
         [&](bool off) { coordinator.updatePreferences([&](Preferences& p) { p.stackPreviews = !off; }); }},
        {"a placement running", [&](bool off) { coordinator.busy = off; }},
        {"no accessibility trust", [&](bool off) { coordinator.trusted = !off; }},
    };
    double x = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // true takes the precondition away and false gives it back, so each round lacks exactly
        // one.
        c.set(true);
        pointAt({x += 20, 120});
        loop.runFor(500ms);
        EXPECT_TRUE(hover.hoveredIDs().empty());
        EXPECT_FALSE(panel.visible);
        c.set(false);
    }
    EXPECT_TRUE(panel.shown.empty());
    // With all of them restored the preview does appear, which ties the empty rounds above to the
    // missing precondition and not to the position.
    previewBack(x + 20);
    capture.granted = false;
    loop.runFor(300ms);
    EXPECT_FALSE(panel.visible) << "a shown preview goes at the next tick";
}

TEST_F(StackHoverPreviewTest, HitTestAnswersDecideWhatIsShown) {
    // Blocked: another application's window lies on the strip.
    const auto other = openWindows(30, {Rect(250, 110, 100, 30)});
    // The other window covers x 250 to 350 and y 110 to 140, so 300 and 310 hit it while 500
    // further down misses it.
    pointAt({300, 120});
    loop.runFor(250ms);
    EXPECT_TRUE(panel.shown.empty());
    EXPECT_TRUE(hover.hoveredIDs().empty()) << "the next move over the strip tries again";

    // No answer from accessibility: the window server's front window under the pointer decides.
    sim.desktop.setTrusted(false);
    // The desktop's trust is gone but coordinator.trusted is not changed here, so hovering goes on
    // and it is the hit test that loses its answer.
    pointAt({310, 120});
    loop.runFor(250ms);
    EXPECT_TRUE(panel.shown.empty()) << "the other application's window is in front there";
    EXPECT_TRUE(hover.hoveredIDs().empty());
    pointAt({500, 120});
    loop.runFor(250ms);
    ASSERT_EQ(panel.shown.size(), 1u);
    EXPECT_EQ(panel.shown[0].colour, 0xFFFF0000u);
}

TEST_F(StackHoverPreviewTest, AHoveredWindowThatLeavesTheGroupsBeforeItsPreviewEndsTheWait) {
    pointAt({300, 120});
    // 50 ms is within the delay, so the window is hovered but not yet shown. The 250 ms at the end
    // pass the old deadline and show that no preview follows.
    loop.runFor(50ms);
    ASSERT_EQ(hover.hoveredIDs(), std::unordered_set<WindowID>{back().id()});
    ASSERT_FALSE(hover.preview());
    std::vector<ManagedWindow> live;
    for (const StackedWindow& window : stack)
        live.push_back(window.window);
    live[0].minimized = true;
    hover.reconcile(live);
    EXPECT_TRUE(hover.hoveredIDs().empty());
    loop.runFor(250ms);
    EXPECT_FALSE(hover.preview());
    EXPECT_FALSE(panel.visible);
}

TEST_F(StackHoverPreviewTest, APreviewGoesWhenItsWindowLeavesTheGroups) {
    previewBack();
    std::vector<ManagedWindow> live;
    for (const StackedWindow& window : stack)
        live.push_back(window.window);
    live[0].minimized = true;
    hover.reconcile(live);
    EXPECT_FALSE(panel.visible);
    // The middle and front windows remain, and two members are enough for a group.
    ASSERT_EQ(hover.groups().size(), 1u);

    pointAt({320, 120}); // the back window's strip hovers nothing now
    loop.runFor(250ms);
    EXPECT_TRUE(hover.hoveredIDs().empty());
    pointAt({300, 170});
    loop.runFor(250ms);
    ASSERT_TRUE(panel.visible);
    // A placement with an empty stack list takes the front window out of its group, which leaves
    // the middle one alone.
    hover.placed({FrameResult{stack[2].id(), {}, stack[2].window.frame, true}}, {});
    EXPECT_TRUE(hover.groups().empty()) << "snapping one of two members ends the group";
    EXPECT_FALSE(hover.isMonitoring());
    EXPECT_FALSE(panel.visible);
}

} // namespace
} // namespace quillmar::testing
