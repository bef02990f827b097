/*
 * Pins which placement batches the fake coordinator records: those placed while it is trusted and
 * holding a request.
 */
#include "support/FakeCoordinator.hpp"

#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

TEST(FakeCoordinator, KeepsOnlyTheBatchesTheRealQueueWouldStart) {
    VirtualLoop loop;
    SimPlatform sim(loop);
    FakeCoordinator coordinator(sim);
    const FrameRequest request{};
    coordinator.place(PlacementBatch{.requests = {request}});
    coordinator.trusted = true;
    coordinator.place(PlacementBatch{});
    coordinator.place(PlacementBatch{.requests = {request}, .report = true});
    // The untrusted and the empty batch are dropped; report identifies the one kept as the third.
    ASSERT_EQ(coordinator.batches.size(), 1u);
    EXPECT_TRUE(coordinator.batches[0].report);
}

} // namespace
} // namespace quillmar::testing
