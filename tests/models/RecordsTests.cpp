#include "models/CustomLayout.hpp"
#include "models/DisplayInfo.hpp"
#include "models/FrameRequest.hpp"
#include "models/FrameResult.hpp"
#include "models/ManagedWindow.hpp"
#include "models/PlacementRule.hpp"
#include "models/SavedGroup.hpp"
#include "models/Shortcut.hpp"
#include "models/VisibleWindow.hpp"
#include "models/WindowGroup.hpp"
#include "models/Workspace.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace quillmar {
namespace {

TEST(Records, ShortcutsWithEqualKeysCollapseInASet) {
    const std::unordered_set<Shortcut> set{{35, 0x1800, "⌃⌥P"}, {35, 0x1800, "other label"}};
    EXPECT_EQ(set.size(), 1u);
}

TEST(Records, NewPlacementRuleHasTheDefaults) {
    const PlacementRule a;
    const PlacementRule b;
    EXPECT_NE(a.id, b.id);
    EXPECT_TRUE(a.enabled);
    EXPECT_NE(a, b);
}

} // namespace
} // namespace quillmar
