/*
 * Checks how injected events reach their monitors: each monitor's mask picks the events, and
 * handlers run when the loop does, not inside inject.
 */
#include "platform/sim/SimEventMonitors.hpp"
#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quillmar {
namespace {

TEST(SimEventMonitors, DeliversByMaskOnALaterTurnAndSkipsMonitorsRemovedMeanwhile) {
    VirtualLoop loop;
    SimEventMonitors monitors(loop);
    std::vector<EventType> first;
    std::vector<EventType> second;
    // The first handler needs this token before the second monitor exists, so it captures the
    // variable by reference. It is filled in before the loop runs any handler.
    std::optional<EventMonitorToken> secondToken;
    const auto firstToken =
        monitors.addMonitor(eventMask(EventType::leftMouseDown) | eventMask(EventType::leftMouseUp),
                            [&](const MonitoredEvent& event) {
                                first.push_back(event.type);
                                if (event.type == EventType::leftMouseUp)
                                    monitors.removeMonitor(*secondToken);
                            });
    secondToken = monitors.addMonitor(eventMask(EventType::leftMouseUp),
                                      [&](const MonitoredEvent& event) { second.push_back(event.type); });
    ASSERT_TRUE(firstToken && secondToken);
    EXPECT_EQ(monitors.watching(EventType::leftMouseUp), 2u);

    monitors.inject({EventType::leftMouseDown, Point{1, 2}, 0});
    monitors.inject({EventType::mouseMoved, Point{3, 4}, 0});
    // The release matches both masks. The first monitor gets it first and removes the second,
    // which must then be skipped although it was registered at the time of the injection. The
    // mouse move above matches neither mask.
    monitors.inject({EventType::leftMouseUp, Point{5, 6}, 0});
    EXPECT_TRUE(first.empty());
    loop.runUntilIdle();

    EXPECT_EQ(first, (std::vector<EventType>{EventType::leftMouseDown, EventType::leftMouseUp}));
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(monitors.monitorCount(), 1u);
}

TEST(SimEventMonitors, ARefusedMonitorGetsNoToken) {
    VirtualLoop loop;
    SimEventMonitors monitors(loop);
    // Makes addMonitor fail, so the caller gets no token and nothing is counted.
    monitors.refuse = true;
    EXPECT_FALSE(monitors.addMonitor(eventMask(EventType::mouseMoved), [](const MonitoredEvent&) {}));
    EXPECT_EQ(monitors.monitorCount(), 0u);
}

} // namespace
} // namespace quillmar
