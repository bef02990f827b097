/*
 * Pins down when subscribers of Published hear of a change and which value they get. A write
 * stores its value at once and notifies in rounds: one made while a round is running waits until
 * that round has reached everyone, then gets a round of its own. Subscribers are called in the
 * order they subscribed, and a subscription lasts until its token is cancelled or destroyed. The
 * later tests change the value, the subscriptions or the source itself from inside a callback.
 */
#include "runtime/Published.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {
namespace {

TEST(Published, EveryAssignmentNotifiesEvenWithAnEqualValue) {
    Published<std::string> message{"ready"};
    std::vector<std::string> seen;
    // Subscribing does not replay the current value: the first "ready" in seen comes from the
    // assignment below, not from the initial value.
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
    // Three insertions give the single size 3, not 1, 2, 3, so subscribers do not see a
    // half-finished edit.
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
    // The scoped subscription has already counted the 1; neither it nor this cancelled one hears
    // the 2, so calls stays at 1.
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
    // In the round for 1 this ends second before its turn and adds a subscriber, which misses that
    // round and first hears 2.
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

TEST(Published, AnAssignmentDuringARoundIsDeliveredAfterItInOrderToEverySubscriber) {
    Published<int> value{0};
    std::vector<std::string> calls;
    // The returned callback copies the name pointer, so it may outlive this call, but it refers to
    // calls, which must outlive the subscriptions.
    const auto note = [&](const char* name) {
        return [&calls, name](const int& now) { calls.push_back(name + std::to_string(now)); };
    };
    std::optional<Subscription> early;
    std::optional<Subscription> late;
    int seenByB = 0;
    const Subscription a = value.subscribe([&](const int& now) {
        note("a")(now);
        if (now == 1) {
            early = value.subscribe(note("early")); // before the assignment: it gets it
            value = 2;
            late = value.subscribe(note("late")); // after it: only what follows
        }
    });
    const Subscription b = value.subscribe([&](const int& now) {
        note("b")(now);
        if (now == 1) {
            seenByB = *value; // stored at once, delivered later
        }
        if (now == 2) {
            value = 3;
        }
    });
    // The 1 reaches a, which stores 2, then b, which already reads 2 from the source though it was
    // handed 1. The round for 2 goes to a, b and early; b stores 3 in it, before early has heard
    // 2. Late joined after the 2 was assigned but before the 3, so it hears only 3.
    value = 1;
    EXPECT_EQ(calls,
              (std::vector<std::string>{"a1", "b1", "a2", "b2", "early2", "a3", "b3", "early3", "late3"}));
    EXPECT_EQ(seenByB, 2);
    EXPECT_EQ(*value, 3);
}

TEST(Published, MutateDuringARoundLeavesTheValueThatRoundCarries) {
    Published<std::vector<int>> groups{{1}};
    std::vector<std::vector<int>> seen;
    const Subscription first = groups.subscribe([&](const std::vector<int>& now) {
        seen.push_back(now);
        // Holds only in the first round; without it each round would append again and start
        // another.
        if (now.size() == 1) {
            groups.mutate([](std::vector<int>& list) { list.push_back(2); });
        }
    });
    const Subscription second = groups.subscribe([&](const std::vector<int>& now) { seen.push_back(now); });
    // Both subscribers get {1}, though the first has already grown the stored list to {1, 2}
    // before the second is called; both then get {1, 2}.
    groups = {1};
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1}, {1}, {1, 2}, {1, 2}}));
}

TEST(Published, ASubscriberMayDestroyTheOwner) {
    auto owner = std::make_unique<Published<std::string>>();
    std::vector<std::string> seen;
    // Destroys the source in mid-round, yet the next subscriber must still be called with the full
    // string, so the round cannot depend on the owner for its value or its subscribers.
    const Subscription destroys = owner->subscribe([&](const std::string&) { owner.reset(); });
    const Subscription reads = owner->subscribe([&](const std::string& now) { seen.push_back(now); });
    *owner = std::string(64, 'x'); // on the heap, so a read after the owner is gone is reported
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(seen, std::vector<std::string>{std::string(64, 'x')});
}

TEST(Published, ATokenMayOutliveItsSource) {
    // Declared outside the block so that it is still active when the source is destroyed.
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
