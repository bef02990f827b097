/*
 * Checks what follows once a dragged window is known: when the overlay shows a snap target, when
 * it hides again, and what a release sends to the coordinator. The fixture opens a window, presses
 * on it and drags it in one step; tests then advance the virtual clock and look at the overlay,
 * the gesture and the recorded batches. Because loop.runFor moves that clock, the 120 ms delay is
 * tested to the millisecond.
 */
#include "services/DragToSnapFixture.hpp"

#include "services/DragTargets.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillmar::testing {
namespace {

struct DragToSnapDropTest : DragToSnapTest {
    const Point start{600, 120};
    const Point leftEdge{10, 320};
    const Point bottomLeft{10, 890};
    const Point middle{700, 320};
    // The left half of the usable rectangle (the fake coordinator's area) with the default gap.
    const DragMonitor::Target leftHalf{Rect(0, 25, 716, 875), mainDisplay().usable};
    ManagedWindow window;

    // A press on a fresh window's title strip, then a drag that moves the window with the pointer to `p`.
    void identifyAt(Point p, std::uint64_t modifiers = 0) {
        // The press at (600, 120) lands 20 points below this window's top edge, inside its title
        // strip.
        window = open({Rect(200, 100, 800, 600)}).front();
        down(start);
        // The window moves before the drag event goes out, since sampling compares its
        // displacement with the pointer's; for leftEdge both are (-590, 200).
        move(window, Point{p.x - start.x, p.y - start.y});
        dragTo(p, modifiers);
        // A fatal assertion returns from this helper only; the calling test goes on.
        ASSERT_TRUE(drag.gesture() && drag.gesture()->window);
    }

    // The overlay's frames in the platform's screen space, turned back into global ones.
    std::vector<Rect> shownFrames() const {
        // Screen space counts y from the bottom, so a frame spanning 0 to 875 there starts at 900
        // - 875 = 25 here.
        std::vector<Rect> frames;
        for (const SnapOverlayLook& look : overlay.shown)
            frames.push_back(
                Rect(look.frame.minX(), 900 - look.frame.maxY(), look.frame.width(), look.frame.height()));
        return frames;
    }

    void setPreferences(const std::function<void(Preferences&)>& edit) {
        // Starts from fresh Preferences, so edits made by an earlier call do not carry over.
        Preferences preferences;
        edit(preferences);
        coordinator.seed(preferences);
    }
};

TEST_F(DragToSnapDropTest, ATargetShowsOnceItHeldForTheDelayEvenWithoutFurtherEvents) {
    identifyAt(leftEdge);
    EXPECT_EQ(drag.gesture()->waiting, leftHalf);
    // Moving along the same target does not restart the delay, nor cut it short.
    loop.runFor(60ms);
    dragTo({12, 330});
    // 60 + 59 = 119 ms on the target show nothing and the next millisecond does; a delay restarted
    // by the drag would end at 180 ms.
    loop.runFor(59ms);
    EXPECT_TRUE(overlay.shown.empty());
    loop.runFor(1ms);
    EXPECT_EQ(shownFrames(), std::vector<Rect>{leftHalf.frame});
    EXPECT_TRUE(overlay.visible);
    EXPECT_EQ(drag.gesture()->preview, leftHalf);
}

TEST_F(DragToSnapDropTest, ATargetLeftBeforeTheDelayNeverShowsAndEachNewTargetRestartsIt) {
    identifyAt(leftEdge);
    loop.runFor(50ms);
    dragTo(middle);
    loop.runFor(500ms);
    EXPECT_TRUE(overlay.shown.empty());

    dragTo(leftEdge);
    loop.runFor(100ms);
    // The 100 ms spent on the left half must not count here: without a restart the overlay would
    // appear 20 ms into the next wait.
    dragTo(bottomLeft);
    loop.runFor(119ms);
    EXPECT_TRUE(overlay.shown.empty());
    loop.runFor(1ms);
    EXPECT_EQ(shownFrames(), std::vector<Rect>{Rect(0, 467, 716, 433)});
}

TEST_F(DragToSnapDropTest, WithoutDelayATargetShowsOnTheEventThatFindsIt) {
    setPreferences([](Preferences& p) { p.activationDelay = 0; });
    identifyAt(leftEdge);
    EXPECT_EQ(shownFrames(), std::vector<Rect>{leftHalf.frame});
    dragTo(bottomLeft);
    EXPECT_EQ(shownFrames(), (std::vector<Rect>{leftHalf.frame, Rect(0, 467, 716, 433)}));
}

TEST_F(DragToSnapDropTest, WithARequiredModifierOnlyADragHoldingItShowsATarget) {
    setPreferences([](Preferences& p) { p.dragModifier = DragModifier::option; });
    // The window is identified without the modifier; only the target depends on it.
    identifyAt(leftEdge);
    loop.runFor(500ms);
    EXPECT_TRUE(overlay.shown.empty());
    // Holding shift as well does not keep the required option key from counting.
    dragTo({10, 322}, EventModifier::option | EventModifier::shift);
    loop.runFor(120ms);
    EXPECT_EQ(shownFrames(), std::vector<Rect>{leftHalf.frame});
}

TEST_F(DragToSnapDropTest, BackNearTheStartTheTargetGoesButTheWindowStaysIdentified) {
    identifyAt(leftEdge);
    loop.runFor(120ms);
    dragTo({603, 122});
    EXPECT_FALSE(overlay.visible);
    EXPECT_FALSE(drag.gesture()->preview);
    EXPECT_TRUE(drag.gesture()->window);
    dragTo(leftEdge);
    loop.runFor(120ms);
    EXPECT_TRUE(overlay.visible);
}

TEST_F(DragToSnapDropTest, ReleasingOverTheShownTargetPlacesTheWindowThere) {
    identifyAt(leftEdge);
    loop.runFor(120ms);
    coordinator.calls.clear();
    up({12, 330});

    ASSERT_EQ(coordinator.batches.size(), 1u);
    const PlacementBatch& batch = coordinator.batches[0];
    EXPECT_EQ(batch.requests,
              (std::vector<FrameRequest>{{window.id, leftHalf.frame, leftHalf.usable, true}}));
    EXPECT_TRUE(batch.report);
    EXPECT_FALSE(batch.automaticBatch);
    EXPECT_TRUE(batch.ruleApplications.empty());
    // The frame at the press, not the dragged one, which stands at (-390, 300) by now.
    EXPECT_EQ(batch.original, Rect(200, 100, 800, 600));
    EXPECT_TRUE(batch.adoptAsManual);
    EXPECT_TRUE(batch.recordHistory);
    EXPECT_TRUE(batch.stacks.empty());
    EXPECT_FALSE(batch.onResult);
    EXPECT_FALSE(batch.completion);
    // The placement must be handed over before the refresh is asked for.
    EXPECT_EQ(coordinator.calls, (std::vector<std::string>{"place", "requestRefresh(false)"}));
    EXPECT_FALSE(overlay.visible);
    EXPECT_FALSE(drag.gesture());
    EXPECT_FALSE(drag.pressed());
}

TEST_F(DragToSnapDropTest, ReleasingAnywhereButOverTheShownTargetPlacesNothing) {
    struct Case {
        const char* what;
        DragModifier modifier;
        std::function<void(DragToSnapDropTest&)> beforeRelease;
        Point release;
        std::uint64_t releaseFlags;
    };
    const auto wait = [](DragToSnapDropTest& t) { t.loop.runFor(120ms); };
    const Case cases[] = {
        {"before the delay passed", DragModifier::none, [](DragToSnapDropTest&) {}, {10, 320}, 0},
        {"over a neighbouring target not yet shown",
         DragModifier::none,
         [&](DragToSnapDropTest& t) {
             wait(t);
             // The left half is still the shown target while this one waits out its delay, so the
             // release places neither.
             t.dragTo(t.bottomLeft);
         },
         {10, 890},
         0},
        {"after letting go of the modifier", DragModifier::control, wait, {10, 320}, 0},
        {"with drag-to-snap switched off meanwhile",
         DragModifier::none,
         [&](DragToSnapDropTest& t) {
             wait(t);
             t.coordinator.updatePreferences([](Preferences& p) { p.dragEnabled = false; });
         },
         {10, 320},
         0},
        {"while a placement runs",
         DragModifier::none,
         [&](DragToSnapDropTest& t) {
             wait(t);
             t.coordinator.busy = true;
         },
         {10, 320},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setPreferences([&](Preferences& p) { p.dragModifier = c.modifier; });
        // A press while the coordinator is busy starts no gesture, so the flag left by an earlier
        // case has to be cleared before identifyAt.
        coordinator.busy = false;
        coordinator.batches.clear();
        identifyAt(leftEdge, DragTargets::requiredFlag(c.modifier));
        c.beforeRelease(*this);
        // Leaves only the release's own calls for refreshes() to count.
        coordinator.calls.clear();
        up(c.release, c.releaseFlags);
        EXPECT_TRUE(coordinator.batches.empty());
        EXPECT_EQ(refreshes(), 1u);
        EXPECT_FALSE(overlay.visible);
        EXPECT_FALSE(drag.gesture());
    }
}

TEST_F(DragToSnapDropTest, EveryReleaseAsksForARefresh) {
    // A release without a press before it counts too, while the press below adds nothing, hence
    // two.
    up({5, 5});
    down({5, 5});
    up({5, 5});
    EXPECT_EQ(refreshes(), 2u);
}

} // namespace
} // namespace quillmar::testing
