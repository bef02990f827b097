/*
 * Checks that a UUID is read in either case, printed in upper case and refused when malformed, and
 * that random ones do not repeat.
 */
#include "models/UUID.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace quillmar {
namespace {

TEST(UUID, PrintsUpperCaseAndParsesBack) {
    const auto parsed = UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(UUID::parse(parsed->uuidString()), parsed);
}

TEST(UUID, RejectsMalformedText) {
    // The last text has the right 36 characters, but one is a leading space, so checking the
    // length alone would let it through.
    for (const char* text : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                             "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                             "E621E1F8+C36C-495A-93FC-0C247A3E6E5F", " E621E1F8-C36C-495A-93FC-0C247A3E6E5"})
        EXPECT_FALSE(UUID::parse(text)) << text;
}

TEST(UUID, RandomIsVersionFourAndFresh) {
    std::unordered_set<UUID> seen;
    for (int i = 0; i < 100; ++i) {
        const auto uuid = UUID::random();
        // Index 14 opens the third group (8 + 1 + 4 + 1 characters come before it) and holds the
        // version digit.
        EXPECT_EQ(uuid.uuidString()[14], '4');
        EXPECT_TRUE(seen.insert(uuid).second);
    }
}

} // namespace
} // namespace quillmar
