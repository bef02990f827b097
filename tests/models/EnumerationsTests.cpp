#include "models/Appearance.hpp"
#include "models/DragModifier.hpp"
#include "models/PreviewSize.hpp"
#include "models/SettingsSection.hpp"
#include "models/Snap.hpp"
#include "models/StackRevealMode.hpp"
#include "models/Tiling.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

TEST(Enumerations, RawValuesParseExactly) {
    EXPECT_EQ(fromRawValue<Snap>("Left Half"), Snap::left);
    EXPECT_EQ(fromRawValue<Snap>("left half"), std::nullopt);
    EXPECT_EQ(rawValue(StackRevealMode::automatic), "Automatic");
}

} // namespace
} // namespace quillmar
