#include "platform/sim/SimPlatform.hpp"

#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

// The bundle hands out the simulated parts themselves, so what a service does through it shows in them.
TEST(SimPlatform, BundleReachesTheSimulatedParts) {
    VirtualLoop loop;
    SimPlatform sim(loop);
    Platform platform = sim.bundle();

    sim.desktop.addApplication(SimApplication{.pid = 7, .bundle = "test.seven", .name = "Seven"});
    sim.desktop.openWindow(7, SimWindow{.frame = Rect(10, 20, 300, 200)});
    ASSERT_TRUE(platform.windowList.copyWindowInfo(0));
    EXPECT_EQ(sim.windowList.queries(), 1u);

    EXPECT_TRUE(platform.defaults.setData("key", "bytes"));
    EXPECT_EQ(sim.defaults.data("key"), "bytes");
    EXPECT_EQ(&platform.loop, &loop);
}

} // namespace
} // namespace quillmar
