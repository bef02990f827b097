/*
 * Checks that simulated screens queue their announcements on the loop, so observers run only once
 * the loop does. Each test registers observers, changes the screens, then runs the loop and
 * compares counters captured by reference.
 */
#include "platform/sim/SimScreens.hpp"
#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace quillmar {
namespace {

TEST(SimScreens, AnnouncesEveryChangeOnALaterTurn) {
    VirtualLoop loop;
    SimScreens screens(loop);
    int changes = 0;
    const auto token = screens.addParametersObserver([&] { ++changes; });
    // An observer that removes a later one before that one's turn: the removed one is not called.
    ScreenObserverToken later = 0;
    screens.addParametersObserver([&] { screens.removeParametersObserver(later); });
    int laterChanges = 0;
    later = screens.addParametersObserver([&] { ++laterChanges; });

    screens.add({1, "A", {0, 0, 100, 100}, {0, 0, 100, 100}, {}});
    screens.add({2, "B", {100, 0, 100, 100}, {100, 0, 100, 100}, {}});
    // The argument is a position: 0 holds A, so B remains. Position 5 does not exist and announces
    // nothing, so four calls make three changes.
    screens.remove(0);
    screens.remove(5);
    EXPECT_EQ(changes, 0);
    loop.runUntilIdle();
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(laterChanges, 0);
    ASSERT_EQ(screens.screens().size(), 1u);
    EXPECT_EQ(screens.screens()[0].localizedName, "B");

    screens.removeParametersObserver(token);
    screens.rearrange({});
    loop.runUntilIdle();
    EXPECT_EQ(changes, 3);
}

TEST(SimScreens, DropsAnnouncementsQueuedBeforeItWentAway) {
    VirtualLoop loop;
    int changes = 0;
    auto screens = std::make_unique<SimScreens>(loop);
    screens->addParametersObserver([&] { ++changes; });
    screens->rearrange({});
    // The loop outlives the screens here, so an announcement still queued has to be dropped, not
    // run on a destroyed object.
    screens.reset();
    loop.runUntilIdle();
    EXPECT_EQ(changes, 0);
}

} // namespace
} // namespace quillmar
