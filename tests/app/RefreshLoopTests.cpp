/*
 * Drives the refresh loop by itself: requests and accessibility notifications go in, and finished
 * discoveries come out as recorded passes. A request is first scheduled, so that further ones join
 * it, and a result is dropped if the displays changed while it was gathered. Focus changes take a
 * separate, cheaper path that asks the front application for its window and makes no pass. The
 * loop and the fixture share the published values and flags, so a test steers the loop by
 * assigning to them.
 */
#include "app/RefreshLoop.hpp"

#include "support/SimAccessibilityFixture.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace quillmar::testing {
namespace {

using namespace std::chrono_literals;

// The refresh over the accessibility service on a simulated desktop, with the coordinator's side
// recorded: each pass's windows and whether it was forced.
struct RefreshLoopTest : SimAccessibilityTest {
    Published<bool> trusted{true};
    Published<std::vector<DisplayInfo>> displays{oneDisplay()};
    std::optional<RunningApp> externalApp;
    Published<std::optional<ManagedWindow>> focused;
    bool forceReflow = false;
    bool held = false;
    std::vector<RunningApp> applications;
    std::unordered_set<std::int32_t> hidden;
    // One entry for each finished pass: the number of windows found and whether it was forced.
    // Dropped or cancelled discoveries leave no entry.
    std::vector<std::pair<std::size_t, bool>> passes;
    // Declared after the values it is given, since members are initialized in order of
    // declaration. The view reaches the fixture's own fields: the tests assign to them later and
    // expect the loop to notice, and the loop sets and clears forceReflow here.
    RefreshLoop refresh{loop, service,
                        RefreshView{trusted, displays, externalApp, focused, forceReflow,
                                    [this] { return held; },
                                    [this] {
                                        return RunningApps{applications, hidden};
                                    },
                                    [this](std::vector<ManagedWindow> windows, bool force,
                                           const std::unordered_set<std::int32_t>& hiddenPids) {
                                        EXPECT_EQ(hiddenPids, hidden);
                                        passes.emplace_back(windows.size(), force);
                                    }}};
    AXElement first;

    void SetUp() override {
        applications = {addApp(100, {Rect(10, 40, 600, 400), Rect(50, 80, 600, 400)})};
        first = windowsOf(100).front();
        hidden = {300};
        refresh.start();
    }
};

TEST_F(RefreshLoopTest, ABurstBecomesOnePassThatTakesTheReflow) {
    // Ten requests 14 ms apart cover 140 ms, and the pass is still only scheduled. Just the fifth
    // asks for a reflow, so the flag has to outlast the five plain requests after it.
    for (int i = 0; i < 10; ++i) {
        refresh.request(i == 4);
        loop.runFor(14ms);
    }
    EXPECT_TRUE(refresh.scheduled());
    EXPECT_TRUE(forceReflow);
    loop.runUntilIdle();
    EXPECT_EQ(passes, (std::vector<std::pair<std::size_t, bool>>{{2, true}}));
    EXPECT_FALSE(forceReflow);
    EXPECT_FALSE(refresh.scheduled());
    EXPECT_FALSE(refresh.pending());

    // The windows are observed now: their notifications ask for the next pass.
    desktop.post(first, AXName::moved);
    desktop.post(first, AXName::titleChanged);
    loop.runUntilIdle();
    EXPECT_EQ(passes.size(), 2u);
}

TEST_F(RefreshLoopTest, ARequestDuringTheDiscoveryMakesExactlyOneMore) {
    // The hook spends all three requests on the first window read, so the second discovery asks
    // for nothing more and the count ends at 1 + 1 = 2.
    int requests = 3;
    desktop.setCallHook([&](const SimCall& call) {
        if (call.name == AXName::windows)
            for (; requests > 0; --requests)
                refresh.request(false);
    });
    refresh.request(false);
    loop.runUntilIdle();
    EXPECT_EQ(passes.size(), 2u);
}

TEST_F(RefreshLoopTest, NothingRunsWhileHeldUntrustedOrStopped) {
    held = true;
    refresh.request(true);
    EXPECT_FALSE(refresh.scheduled());
    EXPECT_TRUE(refresh.pending());
    loop.runFor(1s);
    // The loop reads this flag through a callback and is not told when it changes, so a new
    // request is needed to get going. That request is plain, yet the pass is forced, because the
    // held one asked for it.
    held = false;
    refresh.request(false); // as the end of a placement does
    loop.runUntilIdle();
    EXPECT_EQ(passes, (std::vector<std::pair<std::size_t, bool>>{{2, true}}));

    // Trust lost: the scheduled pass ends without a result and nothing follows it.
    refresh.request(false);
    trusted = false;
    refresh.cancel();
    loop.runUntilIdle();
    EXPECT_EQ(passes.size(), 1u);
    EXPECT_FALSE(refresh.scheduled());
    // Trust is back and a front application is set, so that from here on only the stop can explain
    // why nothing happens.
    trusted = true;

    externalApp = applications.front();
    refresh.stop();
    refresh.request(true);
    refresh.updateFocus();
    desktop.post(first, AXName::moved);
    loop.runUntilIdle();
    EXPECT_FALSE(refresh.scheduled());
    EXPECT_EQ(passes.size(), 1u);
    EXPECT_FALSE(focused.get());
}

TEST_F(RefreshLoopTest, ADiscoveryThatSawTheDisplaysChangeIsDropped) {
    // The size check makes the hook empty the list once only, in the middle of the first
    // discovery.
    desktop.setCallHook([&](const SimCall& call) {
        if (call.name == AXName::windows && displays->size() == 1)
            displays = std::vector<DisplayInfo>{};
    });
    refresh.request(false);
    loop.runUntilIdle();
    EXPECT_TRUE(passes.empty());
}

TEST_F(RefreshLoopTest, FocusNotificationsOfTheFrontApplicationAskForItsWindow) {
    const RunningApp other = addApp(200, {Rect(700, 40, 300, 300)});
    applications.push_back(other);
    refresh.request(false);
    loop.runUntilIdle();
    ASSERT_EQ(passes.size(), 1u);
    desktop.userFocus(first);
    const AXElement front = desktop.application(100);

    externalApp = other;
    desktop.post(front, AXName::focusedWindowChanged);
    loop.runUntilIdle();
    EXPECT_FALSE(focused.get()) << "another application's focus";
    EXPECT_EQ(passes.size(), 1u) << "a focus change is no reason to discover";

    externalApp = applications.front();
    desktop.post(front, AXName::mainWindowChanged);
    loop.runUntilIdle();
    ASSERT_TRUE(focused.get());
    EXPECT_EQ(focused.get()->frame, Rect(10, 40, 600, 400));

    // Cleared, so that the value checked below can only come from the direct query.
    focused = std::nullopt;
    refresh.updateFocus();
    loop.runUntilIdle();
    EXPECT_TRUE(focused.get());
}

TEST_F(RefreshLoopTest, AFocusAnswerIsDroppedWhenTheFrontApplicationChangedWhileItWasAsked) {
    const RunningApp other = addApp(200, {Rect(700, 40, 300, 300)});
    desktop.userFocus(first);
    for (const std::optional<RunningApp>& meanwhile : {std::optional(other), std::optional<RunningApp>()}) {
        SCOPED_TRACE(meanwhile ? "another application" : "none");
        externalApp = applications.front();
        focused = std::nullopt;
        // The front application changes during the read itself: after the question was asked and
        // before its answer is used.
        desktop.setCallHook([&](const SimCall& call) {
            if (call.name == AXName::focusedWindow)
                externalApp = meanwhile;
        });
        refresh.updateFocus();
        loop.runUntilIdle();
        desktop.setCallHook({});
        EXPECT_FALSE(focused.get());
    }
}

} // namespace
} // namespace quillmar::testing
