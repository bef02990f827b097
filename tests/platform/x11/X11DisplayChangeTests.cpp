// The coordinator over RandR monitors set and deleted while it runs: `xrandr --setmonitor` and
// `--delmonitor` send no RandR event, only a configure event of the root.

#include "X11CoordinatorFixture.hpp"
#include "app/RefreshLoop.hpp"

#include "app/Detachments.hpp"
#include "layouts/CoordinateConverter.hpp"
#include "layouts/Geometry.hpp"
#include "layouts/TilingEngine.hpp"

#include <algorithm>

namespace quillmar {
namespace {

using namespace x11test;
using namespace std::chrono_literals;

// Shared ground for both tests: a set of xlogo clients, and predicates that compare the clients'
// frames with the displays and tiles the coordinator holds. The predicates are polled from
// runUntil, so each call reads the state afresh and keeps nothing between calls.
class X11DisplayChange : public X11Coordinator {
protected:
    // In the order of the geometries given to startLogos. Its size is the window count that the
    // waits and predicates expect.
    std::vector<Started> clients;

    void startLogos(const std::vector<std::string>& geometries) {
        for (std::size_t i = 0; i < geometries.size(); ++i) {
            // The number makes each title unique, which the title lookups in tiledPerDisplay and
            // describe need to find the right client.
            const std::string title = "Monitor Logo " + std::to_string(i);
            clients.push_back(start(*x, {"xlogo", "-title", title, "-geometry", geometries[i]}, title));
            ASSERT_NE(clients.back().window, XCB_NONE);
        }
        // The clients are up before the coordinator starts, and the wait ends only when it lists
        // exactly as many windows.
        startCoordinator();
        ASSERT_TRUE(loop->runUntil([&] { return coordinator->windows.get().size() == clients.size(); }, 5s));
    }

    // The windows that lie within one display's bounds, as the coordinator knows the displays.
    std::size_t withinOneDisplay() {
        std::size_t count = 0;
        for (const Started& c : clients) {
            const Rect frame = frameOf(c.window);
            const auto& displays = coordinator->displays.get();
            // any_of adds 0 or 1, so a window counts once even if two displays would hold it. Only
            // the horizontal extent is compared, with one pixel of slack. With displays 0 to 1200
            // and 1200 to 1920, a frame from 1100 to 1300 fits neither, since 1300 is over 1201
            // and 1100 is under 1199.
            count += std::any_of(displays.begin(), displays.end(), [&](const DisplayInfo& display) {
                return frame.minX() >= display.bounds.minX() - 1 && frame.maxX() <= display.bounds.maxX() + 1;
            });
        }
        return count;
    }

    // Every window stands in its tile of the display it is listed on.
    bool tiledPerDisplay() {
        const Preferences& settings = coordinator->preferences();
        const std::vector<ManagedWindow> ordered = coordinator->orderedWindows();
        // While the coordinator lists too few or too many windows, the layout counts as not yet
        // done.
        if (ordered.size() != clients.size())
            return false;
        for (const DisplayInfo& display : coordinator->displays.get()) {
            std::vector<ManagedWindow> members;
            // copy_if keeps the coordinator's order, so member i of a display belongs in tile i.
            std::copy_if(ordered.begin(), ordered.end(), std::back_inserter(members),
                         [&](const ManagedWindow& window) { return window.display == display.id; });
            const std::vector<Rect> tiles =
                TilingEngine::frames(coordinator->layout(display), static_cast<int>(members.size()),
                                     coordinator->area(display), settings.gap, settings.ratio);
            // The index test comes first because a layout may yield fewer tiles than members; such
            // a window has no tile and fails the check. Frames may be off by the tolerance of 2.
            for (std::size_t i = 0; i < members.size(); ++i)
                if (i >= tiles.size() ||
                    !Geometry::approximatelyEqual(frameOf(clientsTitled(*x, members[i].title).front()),
                                                  tiles[i], 2))
                    return false;
        }
        return true;
    }

    // Text for a failed expectation: where each window stands and the display it is listed on,
    // with "-" for none.
    std::string describe() {
        std::string text;
        for (const ManagedWindow& window : coordinator->orderedWindows()) {
            const Rect frame = frameOf(clientsTitled(*x, window.title).front());
            text += window.title + " on " + window.display.value_or("-") + " at " +
                    std::to_string(frame.minX()) + "," + std::to_string(frame.minY()) + " " +
                    std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + "; ";
        }
        return text;
    }

    // Frames can match for a moment while a batch is still running or a refresh is due, so the
    // waits ask for this as well.
    bool settled() { return !coordinator->busy.get() && !coordinator->refreshLoop().scheduled(); }
};

TEST_F(X11DisplayChange, ALiveSplitAndJoinAreTiledAgain) {
    JoinedAtEnd joined;
    startLogos({"300x200+50+50", "300x200+700+100", "300x200+1300+150", "300x200+900+600"});
    coordinator->toggleTiling();
    ASSERT_TRUE(loop->runUntil([&] { return tiledPerDisplay() && settled(); }, 5s));

    // Uneven halves, so that the tiles of the whole screen straddle the boundary; one monitor at a
    // time, each change seen on its own: LEFT alone looks as if the right part had gone.
    ASSERT_EQ(run({"xrandr", "--setmonitor", "LEFT", "1200/318x1080/286+0+0", "screen"}), 0);
    ASSERT_TRUE(
        loop->runUntil([&] { return coordinator->displays.get().front().bounds.width() == 1200; }, 5s));
    // RIGHT begins where LEFT ends, and 1200 + 720 makes up the full width of 1920. It is given no
    // output, because LEFT already has the only one named here.
    ASSERT_EQ(run({"xrandr", "--setmonitor", "RIGHT", "720/190x1080/286+1200+0", "none"}), 0);
    // All three must hold in the same poll. The result is checked with EXPECT, so the join below
    // is still tested when the split fails.
    const bool split = loop->runUntil(
        [&] { return coordinator->displays.get().size() == 2 && tiledPerDisplay() && settled(); }, 10s);
    EXPECT_TRUE(split) << coordinator->displays.get().size() << " displays, " << withinOneDisplay() << " of "
                       << clients.size() << " windows within one, "
                       << coordinator->detachments().entries().size() << " detached";
    // tiledPerDisplay goes by the display each window is listed on; this goes by the bounds alone,
    // so no frame may straddle the boundary at 1200.
    EXPECT_EQ(withinOneDisplay(), clients.size());

    // Waiting until no display is 1200 wide makes sure the coordinator has seen LEFT go before
    // RIGHT is deleted too.
    ASSERT_EQ(run({"xrandr", "--delmonitor", "LEFT"}), 0);
    // The output's own monitor comes back beside RIGHT.
    ASSERT_TRUE(loop->runUntil(
        [&] {
            const auto& displays = coordinator->displays.get();
            return std::none_of(displays.begin(), displays.end(),
                                [](const DisplayInfo& display) { return display.bounds.width() == 1200; });
        },
        5s));
    ASSERT_EQ(run({"xrandr", "--delmonitor", "RIGHT"}), 0);
    EXPECT_TRUE(loop->runUntil(
        [&] { return coordinator->displays.get().size() == 1 && tiledPerDisplay() && settled(); }, 10s))
        << coordinator->displays.get().size() << " displays, " << coordinator->detachments().entries().size()
        << " detached, busy " << coordinator->busy.get() << ", " << describe();
}

TEST_F(X11DisplayChange, AMonitorDeletedWhileALayoutPlacesOntoItLeavesNoWindowUnshown) {
    JoinedAtEnd joined;
    // The leading asterisk makes LEFT the primary monitor. The two halves of 960 meet at x 960.
    ASSERT_EQ(run({"xrandr", "--setmonitor", "*LEFT", "960/254x1080/286+0+0", "screen"}), 0);
    ASSERT_EQ(run({"xrandr", "--setmonitor", "RIGHT", "960/254x1080/286+960+0", "none"}), 0);
    ASSERT_EQ(run({"xrandr", "--output", "screen", "--primary"}), 0);
    // All three start right of 960, and the last ends at 1600 + 250 = 1850, so each lies wholly on
    // RIGHT.
    startLogos({"250x200+1000+100", "250x200+1300+400", "250x200+1600+700"});
    ASSERT_TRUE(loop->runUntil([&] { return coordinator->displays.get().size() == 2; }, 5s));
    const auto displays = coordinator->displays.get();
    // A copy, because its id and bounds are still needed after the monitor has gone. The wait for
    // two displays is what lets the search result be used unchecked.
    const DisplayInfo right = *std::find_if(displays.begin(), displays.end(),
                                            [](const DisplayInfo& d) { return d.bounds.minX() > 0; });
    for (const ManagedWindow& window : coordinator->windows.get())
        ASSERT_EQ(window.display, right.id) << window.title;

    std::vector<Zone> zones;
    // Three full-height columns as fractions of the display: x at 0, 1/3 and 2/3, each 1/3 wide.
    for (int i = 0; i < 3; ++i)
        zones.push_back(Zone::make(Rect(i / 3.0, 0, 1 / 3.0, 1)));
    coordinator->applyCustom(CustomLayout::make("Columns", right.id, std::move(zones), 10, 20));
    // The deletion has to fall inside a running batch; if the layout were already finished, the
    // test would not reach the case it is about.
    ASSERT_TRUE(coordinator->busy.get());
    // Gone before the batch's first request settles.
    ASSERT_EQ(run({"xrandr", "--delmonitor", "RIGHT"}), 0);

    auto shownAndWaiting = [&] {
        if (coordinator->displays.get().size() != 1 || !settled())
            return false;
        // With one display left, each window must overlap its usable area, and each must also have
        // a detachment entry naming the deleted display, so that it can go back there.
        const DisplayInfo left = coordinator->displays.get().front();
        for (const Started& c : clients)
            if (!frameOf(c.window).intersects(left.usable))
                return false;
        const auto& detached = coordinator->detachments().entries();
        return detached.size() == clients.size() &&
               std::all_of(detached.begin(), detached.end(),
                           [&](const auto& entry) { return entry.second.display == right.id; });
    };
    EXPECT_TRUE(loop->runUntil(shownAndWaiting, 10s)) << coordinator->detachments().entries().size()
                                                      << " detached; message: " << coordinator->message.get();

    // The same name and geometry as before, so that the detached windows find their display again.
    ASSERT_EQ(run({"xrandr", "--setmonitor", "RIGHT", "960/254x1080/286+960+0", "none"}), 0);
    // Returned means that no detachment is left and each frame starts at or beyond the old left
    // edge of RIGHT, x 960.
    auto back = [&] {
        return settled() && coordinator->detachments().entries().empty() &&
               std::all_of(clients.begin(), clients.end(),
                           [&](const Started& c) { return frameOf(c.window).minX() >= right.bounds.minX(); });
    };
    EXPECT_TRUE(loop->runUntil(back, 10s));
}

} // namespace
} // namespace quillmar
