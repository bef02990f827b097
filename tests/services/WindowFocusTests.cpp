/*
 * Checks that WindowFocus turns a pid and a window number into one front call followed by two
 * posted records, and gives up when the lookup or the front call fails. A simulated platform
 * answers each step from a script and logs the calls it receives. The first test reads from those
 * logs how far each run got; the second compares the posted records byte by byte.
 */
#include "platform/sim/SimProcessFront.hpp"
#include "services/WindowFocus.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

TEST(WindowFocus, BringsTheProcessForwardOnlyWhenEveryStepSucceeds) {
    struct Case {
        const char* name;
        bool available;
        bool processRuns;
        std::int32_t frontStatus;
        std::int32_t postStatus;
        bool expected;
        // The counts tell where a run stopped: 1, 0, 0 means that the lookup found nothing, so no
        // front call or post followed.
        std::size_t lookups, frontCalls, posts;
    };
    const std::vector<Case> cases = {
        {"entry points missing: the process is not even looked up", false, true, 0, 0, false, 0, 0, 0},
        {"a pid without a process", true, false, 0, 0, false, 1, 0, 0},
        {"the front call refused", true, true, -50, 0, false, 1, 1, 0},
        {"success", true, true, 0, 0, true, 1, 1, 2},
        {"success whatever the posts answer", true, true, 0, -1, true, 1, 1, 2},
    };
    for (const auto& c : cases) {
        SimProcessFront platform;
        platform.setAvailable(c.available);
        platform.refuseFront(c.frontStatus);
        platform.answerPosts(c.postStatus);
        // For a pid that was never added this value goes unused, since such a run logs no front
        // call or post to compare it with.
        const auto psn = c.processRuns ? platform.addProcess(412) : ProcessSerialNumber{};
        WindowFocus focus(platform);

        EXPECT_EQ(focus.isAvailable(), c.available) << c.name;
        EXPECT_EQ(focus.focus(412, 258), c.expected) << c.name;
        EXPECT_EQ(platform.resolveCalls, 1u) << c.name << ": the entry points are looked up once";
        EXPECT_EQ(platform.lookups.size(), c.lookups) << c.name;
        ASSERT_EQ(platform.frontCalls.size(), c.frontCalls) << c.name;
        EXPECT_EQ(platform.posts.size(), c.posts) << c.name;
        if (!platform.frontCalls.empty()) {
            EXPECT_EQ(platform.frontCalls[0].psn, psn) << c.name;
            EXPECT_EQ(platform.frontCalls[0].windowID, 258u) << c.name;
            EXPECT_EQ(platform.frontCalls[0].options, 0x200u) << c.name;
        }
        for (const auto& post : platform.posts)
            EXPECT_EQ(post.psn, psn) << c.name;
    }
}

TEST(WindowFocus, PostsTwoRecordsThatDifferOnlyInTheirKind) {
    SimProcessFront platform;
    platform.addProcess(77);
    WindowFocus focus(platform);
    ASSERT_TRUE(focus.focus(77, 0x102));
    ASSERT_EQ(platform.posts.size(), 2u);

    // The window number 0x102 sits low byte first, 0x02 at 0x3C and 0x01 at 0x3D; its two bytes
    // differ, so a swapped order would show.
    EventRecord expected{};
    expected[0x04] = 0xF8;
    expected[0x08] = 0x01;
    for (std::size_t i = 0x20; i <= 0x2F; ++i)
        expected[i] = 0xFF;
    expected[0x3A] = 0x10;
    expected[0x3C] = 0x02;
    expected[0x3D] = 0x01;
    EXPECT_EQ(platform.posts[0].record, expected);
    expected[0x08] = 0x02;
    EXPECT_EQ(platform.posts[1].record, expected);
}

} // namespace
} // namespace quillmar
