/*
 * Checks that OwnedCallback has at most one owner at a time, held for as long as the Subscription
 * from own() lives. Calling the source reaches that owner, or nobody once the token has ended.
 */
#include "runtime/OwnedCallback.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillmar {
namespace {

TEST(OwnedCallback, TheOwnerHearsUntilItsTokenEndsThenAnotherMayOwnIt) {
    OwnedCallback<const std::string&> source;
    EXPECT_FALSE(source);
    source("nobody listens"); // no owner: nothing happens

    std::vector<std::string> first, second;
    {
        Subscription token = source.own([&](const std::string& said) { first.push_back(said); });
        EXPECT_TRUE(source);
        source("one");
    }
    EXPECT_FALSE(source);
    source("after the first");

    // Allowed only because the first token ended with its scope; owning again while it lived would
    // stop the program.
    Subscription token = source.own([&](const std::string& said) { second.push_back(said); });
    source("two");
    EXPECT_EQ(first, std::vector<std::string>{"one"});
    EXPECT_EQ(second, std::vector<std::string>{"two"});
}

TEST(OwnedCallback, TheCallbackMayEndItsOwnershipOrDestroyTheSourceWhileItRuns) {
    auto source = std::make_unique<OwnedCallback<int>>();
    Subscription token;
    int heard = 0;
    // Captures token by reference, so it cancels the very subscription assigned here. The value 2
    // is added before and after the source is destroyed, giving 4.
    token = source->own([&](int value) {
        heard += value;
        token.cancel();
        source.reset();
        heard += value; // the callback itself is still alive
    });
    (*source)(2);
    EXPECT_EQ(heard, 4);
    EXPECT_EQ(source, nullptr);
    token.cancel(); // outliving the source is harmless
}

TEST(OwnedCallbackDeathTest, ASecondOwnerWhileTheFirstHoldsItStopsTheProgram) {
    OwnedCallback<> source;
    Subscription first = source.own([] {});
    EXPECT_DEATH(
        {
            Subscription second = source.own([] {});
            (void)second;
        },
        "second owner");
}

} // namespace
} // namespace quillmar
