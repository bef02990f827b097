#include "models/TextFormat.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

TEST(WithNumbers, FillsInOrderOrByPosition) {
    EXPECT_EQ(withNumbers("Changed %lld windows. %lld of %lld reached the requested frame.", {2, 1, 3}),
              "Changed 2 windows. 1 of 3 reached the requested frame.");
    EXPECT_EQ(withNumbers("%3$lld von %2$lld, %1$lld", {1, 2, 3}), "3 von 2, 1");
    EXPECT_EQ(withNumbers(" %lld skipped.", {-4}), " -4 skipped.");
    EXPECT_EQ(withNumbers("100%% of %d and %lld%", {7}), "100% of %d and 7%");
    EXPECT_EQ(withNumbers("%lld and %lld", {1}), "1 and ");
}

} // namespace
} // namespace quillmar
