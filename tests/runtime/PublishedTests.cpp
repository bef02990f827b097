#include "runtime/Published.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillmar {
namespace {

TEST(Published, EveryAssignmentNotifiesEvenWithAnEqualValue) {
    Published<std::string> message{"ready"};
    std::vector<std::string> seen;
    const Subscription token = message.subscribe([&](const std::string& now) { seen.push_back(now); });
    message = "ready";
    message.set("busy");
    message = "busy";
    EXPECT_EQ(seen, (std::vector<std::string>{"ready", "busy", "busy"}));
    EXPECT_EQ(*message, "busy");
}

TEST(Published, MutateNotifiesOnceAfterTheWholeEdit) {
    Published<std::vector<int>> groups;
    std::vector<std::size_t> sizes;
    const Subscription token =
        groups.subscribe([&](const std::vector<int>& now) { sizes.push_back(now.size()); });
    groups.mutate([](std::vector<int>& list) {
        list.push_back(1);
        list.push_back(2);
        list.push_back(3);
    });
    EXPECT_EQ(sizes, std::vector<std::size_t>{3});
}

TEST(Published, ASubscriptionEndsWithItsToken) {
    Published<int> value;
    int calls = 0;
    {
        const Subscription token = value.subscribe([&](const int&) { ++calls; });
        value = 1;
    }
    Subscription cancelled = value.subscribe([&](const int&) { ++calls; });
    cancelled.cancel();
    value = 2;
    EXPECT_EQ(calls, 1);
}

TEST(Published, SubscribersMayEndOrAddSubscriptionsWhileNotified) {
    Published<int> value;
    std::vector<std::string> calls;
    std::optional<Subscription> second;
    std::optional<Subscription> added;
    const Subscription first = value.subscribe([&](const int& now) {
        calls.push_back("first " + std::to_string(now));
        second.reset(); // not called for this notification any more
        if (!added) {
            added = value.subscribe([&](const int& n) { calls.push_back("added " + std::to_string(n)); });
        }
    });
    second = value.subscribe([&](const int& now) { calls.push_back("second " + std::to_string(now)); });
    value = 1;
    value = 2;
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "first 2", "added 2"}));
}

TEST(Published, ATokenMayOutliveItsSource) {
    Subscription token;
    {
        Published<int> value;
        token = value.subscribe([](const int&) {});
    }
    token.cancel(); // nothing to reach any more; must not touch freed memory
    SUCCEED();
}

} // namespace
} // namespace quillmar
