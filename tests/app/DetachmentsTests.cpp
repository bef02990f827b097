/*
 * Exercises Detachments on plain values, with no desktop behind it. displaysChanged gets the
 * windows and the display lists before and after a change, and records for a window the display it
 * lost and its frame as fractions of that display's usable area. recovery turns these records into
 * a batch that moves a window onto a display still shown, or back home. keepWayBack takes a batch
 * and its results afterwards and puts back the records of windows that did not get home. Windows
 * here never move by themselves, so a test that needs a new frame writes it into the value.
 */
#include "app/Detachments.hpp"

#include "layouts/CoordinateConverter.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

// The two displays meet at x = 1440, so a frame at x = 1600 lies on the right one, 160 points in.
// The usable area of the left one starts 25 below its top, while that of the right one equals its
// bounds.
const DisplayInfo left{"A", "Left", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true};
const DisplayInfo right{"B", "Right", Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1080), false};

ManagedWindow window(std::int32_t pid, Rect frame, std::string display) {
    return ManagedWindow{.id = WindowID{pid, UUID::random()},
                         .bundle = "b",
                         .frame = frame,
                         .display = std::move(display),
                         .resizable = true,
                         .movable = true};
}

// Keeps the order of the batch, so comparing the result checks the order of the requests as well
// as their windows.
std::vector<WindowID> requested(const PlacementBatch& batch) {
    std::vector<WindowID> ids;
    for (const FrameRequest& request : batch.requests)
        ids.push_back(request.id);
    return ids;
}

TEST(Detachments, AWindowWaitsForItsDisplayIsMovedOnceMeanwhileAndGoesHomeWhenItReturns) {
    Detachments detachments;
    const ManagedWindow stays = window(1, Rect(100, 100, 400, 300), "A");
    const ManagedWindow away = window(2, Rect(1600, 100, 480, 540), "B");
    detachments.displaysChanged({stays, away}, {left, right}, {left});
    ASSERT_EQ(detachments.entries().size(), 1u);
    // Traced for this frame: x is (1600 - 1440) / 1920, about 0.083, the width 480 / 1920 = 0.25
    // and the height 540 / 1080 = 0.5.
    const Detachment wayBack{"B", CoordinateConverter::normalize(away.frame, right.usable)};
    EXPECT_EQ(detachments.entries().at(away.id), wayBack);

    // No display shows it: moved onto the nearest one, once, and it still waits for its own.
    const PlacementBatch moved = detachments.recovery({stays, away}, {left});
    EXPECT_EQ(requested(moved), std::vector{away.id});
    EXPECT_TRUE(moved.returning.empty());
    EXPECT_TRUE(detachments.contains(away.id));
    EXPECT_TRUE(detachments.recovery({stays, away}, {left}).requests.empty()) << "moved once only";

    detachments.displaysChanged({stays, away}, {left}, {left, right});
    const PlacementBatch home = detachments.recovery({stays, away}, {left, right});
    ASSERT_EQ(home.requests.size(), 1u);
    // The fractions are applied to the usable area of the returned display, 0.25 * 1920 = 480 wide
    // again. An exact match is possible because that area is the same as before.
    EXPECT_EQ(home.requests[0].target, away.frame);
    EXPECT_EQ(home.returning.at(away.id), wayBack) << "the way back travels with the batch";
    // Recovery gives up its own record when it sends the window home. From then on the copy in
    // returning is what keepWayBack can restore if the batch fails.
    EXPECT_FALSE(detachments.contains(away.id));
}

TEST(Detachments, AWindowPlacedByTheUserOrGoneWaitsNoLonger) {
    Detachments detachments;
    const ManagedWindow placed = window(1, Rect(1600, 100, 400, 300), "B");
    const ManagedWindow closed = window(2, Rect(1700, 100, 400, 300), "B");
    const ManagedWindow hidden = window(3, Rect(1800, 100, 400, 300), "B");
    detachments.displaysChanged({placed, closed, hidden}, {left, right}, {left});
    ASSERT_EQ(detachments.entries().size(), 3u);
    detachments.adopt(placed.id);
    // The first argument lists windows that exist, the second the processes whose windows are kept
    // although unlisted. The placed window is listed, so its record can have gone through adopt
    // alone; the closed one is in neither, and the hidden one stays through its process 3.
    detachments.retain({placed.id}, {hidden.id.pid});
    EXPECT_FALSE(detachments.contains(placed.id));
    EXPECT_FALSE(detachments.contains(closed.id));
    EXPECT_TRUE(detachments.contains(hidden.id)) << "a hidden application's window still waits";
}

TEST(Detachments, ADisplayWhosePlaceIsShownAgainIsNoLongerWaitedForYetItsWindowsGoBackShouldItReturn) {
    const Rect b = right.bounds;
    const auto display = [](std::string id, Rect bounds) {
        return DisplayInfo{id, id, bounds, bounds, false};
    };
    // The upper and lower parts are 1920 x 540 each and together cover the old 1920 x 1080 place
    // exactly. The larger display starts at the same corner and reaches 100 further in both
    // directions.
    const DisplayInfo upper = display("B1", Rect(b.minX(), 0, b.width(), 540));
    const DisplayInfo lower = display("B2", Rect(b.minX(), 540, b.width(), 540));
    const DisplayInfo larger = display("P", Rect(b.minX(), 0, b.width() + 100, b.height() + 100));
    // The steps are display lists applied one after the other once the right display has gone, and
    // waits is the state expected after the last one.
    struct Case {
        const char* name;
        std::vector<std::vector<DisplayInfo>> steps;
        bool waits;
    };
    const Case cases[] = {
        {"split in one step", {{left, upper, lower}}, false},
        {"split one monitor at a time", {{left, upper}, {left, upper, lower}}, false},
        {"renamed", {{left, display("C", b)}}, false},
        {"replaced by a larger one at its place", {{left, larger}}, false},
        {"half of it shown", {{left, upper}}, true},
        {"unplugged", {{left}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Detachments detachments;
        const ManagedWindow away = window(1, Rect(1600, 100, 400, 300), "B");
        std::vector<DisplayInfo> now{left, right};
        detachments.displaysChanged({away}, now, {left});
        now = {left};
        for (const auto& step : c.steps) {
            // No windows are passed, so the outcome depends on the record made by the first change
            // and on which areas the new lists cover.
            detachments.displaysChanged({}, now, step);
            now = step;
        }
        // Not waiting differs from having no record: the entry must survive in the cases that
        // expect false too, or the way home below would be lost.
        EXPECT_EQ(detachments.waiting(away.id), c.waits);

        // Its own display returns beside the others: the window goes home.
        std::vector<DisplayInfo> back = now;
        // The returning display is added to whatever the steps left, so in the renamed case two
        // displays with the same bounds are connected and the id has to decide.
        back.push_back(right);
        detachments.displaysChanged({away}, now, back);
        const PlacementBatch home = detachments.recovery({away}, back);
        ASSERT_EQ(home.requests.size(), 1u);
        EXPECT_EQ(home.requests[0].target, away.frame);
    }
}

TEST(Detachments, AWindowOnAStandInThatGoesWaitsForItsOwnDisplayAgain) {
    const DisplayInfo panel{"P", "Panel", right.bounds, right.usable, false};
    Detachments detachments;
    ManagedWindow away = window(1, Rect(1600, 100, 400, 300), "B");
    // The panel has the bounds of the lost display under another id. The place is still shown, so
    // a record is made but the window does not wait.
    detachments.displaysChanged({away}, {left, right}, {left, panel});
    ASSERT_FALSE(detachments.waiting(away.id));
    // Tiled on the panel meanwhile; then the panel goes too, and nothing shows the place.
    away.frame = Rect(1440, 0, 960, 1080);
    away.display = "P";
    // The window now reports the panel as its display. A record made afresh from this change would
    // name "P" and the tiled frame, so the older one has to win.
    detachments.displaysChanged({away}, {left, panel}, {left});
    EXPECT_TRUE(detachments.waiting(away.id));
    EXPECT_EQ(detachments.entries().at(away.id).display, "B") << "its own display, not the stand-in";

    // The stand-in goes as its own display returns: the window goes home from wherever it is.
    detachments.displaysChanged({away}, {left}, {left, panel});
    detachments.displaysChanged({away}, {left, panel}, {left, right});
    const PlacementBatch home = detachments.recovery({away}, {left, right});
    ASSERT_EQ(home.requests.size(), 1u);
    // Written out because away.frame holds the tiled frame by now; the target must come from the
    // first record.
    EXPECT_EQ(home.requests[0].target, Rect(1600, 100, 400, 300));
}

TEST(Detachments, ADisplayWithoutUsableAreaLeavesNoWayBack) {
    // Fractions of it would bring the window back as a 0 × 0 frame.
    for (const Rect usable : {Rect(1440, 0, 0, 1080), Rect(1440, 0, 1920, 0)}) {
        SCOPED_TRACE(usable.width() == 0 ? "no width" : "no height");
        // Bounds stay at full size and just the usable area is flat, so the window is still found
        // on a display that has no fractions to give.
        const DisplayInfo flat{"B", "Flat", right.bounds, usable, false};
        const ManagedWindow away = window(1, Rect(1600, 100, 400, 300), "B");
        Detachments detachments;
        detachments.displaysChanged({away}, {left, flat}, {left});
        EXPECT_FALSE(detachments.contains(away.id)) << "unplugged";
        // The second route to a record: the result says the window landed on the flat display,
        // which is missing from the list after the batch.
        detachments.keepWayBack(PlacementBatch{}, {{away.id, Rect(100, 100, 400, 300), away.frame, true}},
                                {left, flat}, {left});
        EXPECT_FALSE(detachments.contains(away.id)) << "gone while a batch placed onto it";
    }
}

TEST(Detachments, ABatchOverlappedByADisplayChangeKeepsTheWayBackOfWhatItDidNotBringHome) {
    Detachments detachments;
    const Detachment toRight{"B", Rect(0.1, 0.1, 0.25, 0.25)};
    const WindowID home{1, UUID::random()}, astray{2, UUID::random()}, unplaced{3, UUID::random()},
        stranded{4, UUID::random()};
    PlacementBatch batch;
    // All three were on their way home, so recovery has already dropped their records and the
    // batch holds the remaining copy.
    batch.returning = {{home, toRight}, {astray, toRight}, {unplaced, toRight}};
    const Rect onRight(1600, 100, 400, 300);
    // A result holds the frame before, the frame after and whether the request was met. The second
    // window ended off its display with the flag false, and the third has no result at all, as
    // when a batch skips it.
    const std::vector<FrameResult> results{
        {home, Rect(100, 100, 400, 300), onRight, true},
        {astray, onRight, Rect(100, 100, 400, 300), false},
    };
    // The display lists before and after are equal, so what decides here is whether a window got
    // home, not a display that went.
    detachments.keepWayBack(batch, results, {left, right}, {left, right});
    EXPECT_FALSE(detachments.contains(home));
    EXPECT_EQ(detachments.entries().at(astray), toRight);
    EXPECT_EQ(detachments.entries().at(unplaced), toRight);

    // The display went while the window was on its way: it waits for that display, as if it had been there.
    detachments.keepWayBack(PlacementBatch{}, {{stranded, Rect(100, 100, 400, 300), onRight, true}},
                            {left, right}, {left});
    // Nothing in the batch names this window, so the record is computed from the frame it landed
    // on and the display list from before the batch.
    EXPECT_EQ(detachments.entries().at(stranded),
              (Detachment{"B", CoordinateConverter::normalize(onRight, right.usable)}));
}

} // namespace
} // namespace quillmar
