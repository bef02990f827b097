#include "layouts/ZoneAllocator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillmar {
namespace {

// Windows named by application letter and number ("A1"); the title carries the name.
std::vector<ManagedWindow> windows(const std::vector<std::string>& names) {
    std::vector<ManagedWindow> list;
    for (const std::string& name : names) {
        ManagedWindow window;
        window.bundle = "app." + name.substr(0, 1);
        window.title = name;
        list.push_back(window);
    }
    return list;
}

std::vector<std::vector<std::string>> names(const std::vector<std::vector<ManagedWindow>>& zones) {
    std::vector<std::vector<std::string>> result;
    for (const auto& zone : zones) {
        result.emplace_back();
        for (const ManagedWindow& window : zone)
            result.back().push_back(window.title);
    }
    return result;
}

using Zones = std::vector<std::vector<std::string>>;

TEST(ZoneAllocator, KeepsApplicationsTogetherWhereCapacitiesAllow) {
    const auto mixed = windows({"A1", "B1", "A2", "C1", "B2", "A3"});
    struct Case {
        const char* name;
        std::vector<ManagedWindow> windows;
        int zoneCount;
        Zones expected;
    } cases[] = {
        {"two zones", mixed, 2, {{"A1", "A2", "A3"}, {"B1", "B2", "C1"}}},
        {"three zones: A is poured", mixed, 3, {{"B1", "B2"}, {"C1", "A1"}, {"A2", "A3"}}},
        {"four zones: C takes the tightest zone", mixed, 4, {{"B1", "B2"}, {"A1", "A2"}, {"C1"}, {"A3"}}},
        {"as many zones as windows", mixed, 6, {{"A1"}, {"B1"}, {"A2"}, {"C1"}, {"B2"}, {"A3"}}},
        {"more zones than windows", mixed, 7, {{"A1"}, {"B1"}, {"A2"}, {"C1"}, {"B2"}, {"A3"}, {}}},
        {"the search places every group whole",
         windows({"A1", "A2", "B1", "B2", "C1", "C2", "D1"}),
         3,
         {{"C1", "C2", "D1"}, {"A1", "A2"}, {"B1", "B2"}}},
        {"no whole packing: the last group is poured",
         windows({"A1", "B1", "C1", "A2", "B2", "C2"}),
         2,
         {{"A1", "A2", "C1"}, {"B1", "B2", "C2"}}},
        {"one oversize application",
         windows({"A1", "A2", "A3", "A4", "A5"}),
         2,
         {{"A1", "A2", "A3"}, {"A4", "A5"}}},
        {"no windows", {}, 3, {{}, {}, {}}},
        {"no zones", mixed, 0, {}},
        {"negative zone count", mixed, -2, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(ZoneAllocator::groups(c.windows, c.zoneCount)), c.expected) << c.name;
}

TEST(ZoneAllocator, ExhaustedSearchFallsBackToTightestFitAndPours) {
    // Ten applications with three windows and ten with two over eight zones (capacities 7, 7, 6 × 6):
    // no assignment keeps every group whole, and proving it takes more than the search's budget.
    std::vector<std::string> list;
    char app = 'A';
    for (int g = 0; g < 20; ++g, ++app)
        for (int i = 1; i <= (g < 10 ? 3 : 2); ++i)
            list.push_back(std::string(1, app) + std::to_string(i));
    const auto zones = ZoneAllocator::groups(windows(list), 8);

    ASSERT_EQ(zones.size(), 8u);
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        EXPECT_EQ(zones[i].size(), i < 2 ? 7u : 6u) << "zone " << i;
        for (const ManagedWindow& window : zones[i])
            seen.push_back(window.title);
    }
    std::sort(seen.begin(), seen.end());
    std::sort(list.begin(), list.end());
    EXPECT_EQ(seen, list);

    // Tightest fit puts the three-window groups pairwise into the six-window zones, the two-window
    // groups fill the rest, and only the last group finds no zone and is poured across two.
    EXPECT_EQ(names(zones)[2], (std::vector<std::string>{"A1", "A2", "A3", "B1", "B2", "B3"}));
    EXPECT_EQ(names(zones)[7], (std::vector<std::string>{"K1", "K2", "L1", "L2", "M1", "M2"}));
    EXPECT_EQ(names(zones)[0], (std::vector<std::string>{"N1", "N2", "O1", "O2", "P1", "P2", "T1"}));
    EXPECT_EQ(names(zones)[1], (std::vector<std::string>{"Q1", "Q2", "R1", "R2", "S1", "S2", "T2"}));
}

} // namespace
} // namespace quillmar
