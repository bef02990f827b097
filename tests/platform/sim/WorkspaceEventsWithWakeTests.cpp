/*
 * Checks an event source that raises the wake event itself and passes on the other events of the
 * desktop it wraps. Observers of both kinds register through the wrapper, and both kinds are
 * delivered when the shared loop runs, in the order they were raised.
 */
#include "platform/WorkspaceEventsWithWake.hpp"
#include "platform/sim/SimWorkspaceEvents.hpp"
#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

TEST(WorkspaceEventsWithWake, WakeIsOursAndEveryOtherEventTheDesktops) {
    VirtualLoop loop;
    SimWorkspaceEvents desktop(loop);
    WorkspaceEventsWithWake events(desktop, loop);
    std::vector<std::string> heard;
    const auto woke = events.addObserver(WorkspaceEvent::woke, [&] { heard.push_back("woke"); });
    const auto activated =
        events.addObserver(WorkspaceEvent::applicationActivated, [&] { heard.push_back("activated"); });
    // An observer removed by an earlier one of the same round is not called.
    WorkspaceObserverToken second = 0;
    events.addObserver(WorkspaceEvent::woke, [&] { events.removeObserver(second); });
    // The remover above captured this variable by reference, so it reads the token assigned here,
    // not the initial 0.
    second = events.addObserver(WorkspaceEvent::woke, [&] { heard.push_back("second"); });

    events.woke();
    EXPECT_TRUE(heard.empty()) << "on a later turn";
    desktop.post(WorkspaceEvent::applicationActivated);
    loop.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"woke", "activated"}));

    events.removeObserver(woke);
    events.removeObserver(activated);
    events.woke();
    desktop.post(WorkspaceEvent::applicationActivated);
    loop.runUntilIdle();
    EXPECT_EQ(heard.size(), 2u);
    // Removal takes a token without its event, so a wake token must not equal one for a desktop
    // event.
    EXPECT_NE(woke, activated);
}

} // namespace
} // namespace quillmar
