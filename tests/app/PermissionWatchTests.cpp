/*
 * Runs the permission watch without a coordinator, over published values owned by the test. The
 * watch reads trust from the simulated desktop, either periodically once started or when called,
 * writes the outcome into those values and reports through three callbacks. The callbacks append
 * to one list, so the tests can check the order as well as the number of notifications.
 */
#include "app/PermissionWatch.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "platform/sim/SimPermissions.hpp"
#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quillmar::testing {
namespace {

using namespace std::chrono_literals;

// The part alone, over published values of its own; it reports what it tells the coordinator.
struct WatchPart {
    VirtualLoop loop;
    SimDesktop desktop{loop};
    SimPermissions permissions;
    Localizer localizer;
    Published<bool> trusted{true};
    Published<bool> screenCapture{true};
    Published<std::string> message;
    std::vector<std::string> told;
    // Declared last because it is built from the members above, and is therefore destroyed before
    // them.
    PermissionWatch watch{loop, desktop, permissions, localizer,
                          PermissionView{trusted, screenCapture, message,
                                         [this] { told.push_back("gained"); },
                                         [this] { told.push_back("lost"); },
                                         [this](SettingsSection) { told.push_back("settings"); }}};
};

TEST(PermissionWatch, EachChangeOfTrustIsToldOnceAndThePermissionTextGoesWithIt) {
    for (const bool textShown : {true, false}) {
        SCOPED_TRACE(textShown);
        WatchPart f;
        f.watch.start();
        f.desktop.setTrusted(false);
        f.permissions.screenCapture = false;
        f.loop.runFor(3500ms); // the periodic reading
        EXPECT_FALSE(f.trusted.get());
        EXPECT_FALSE(f.screenCapture.get());
        // The periodic reading has already reported the loss, so a second reading of the same
        // state must add nothing to the list.
        f.watch.check();
        EXPECT_EQ(f.told, std::vector<std::string>{"lost"});

        f.message = textShown ? f.watch.message() : std::string("Window placed.");
        f.desktop.setTrusted(true);
        f.watch.check();
        f.watch.check();
        EXPECT_EQ(f.told, (std::vector<std::string>{"lost", "gained"}));
        EXPECT_EQ(f.message.get(), textShown ? "" : "Window placed.");

        // Once stopped, no reading comes by itself.
        f.watch.stop();
        f.desktop.setTrusted(false);
        // Trust is gone from the desktop, yet the published value stays true because nothing reads
        // it any more.
        f.loop.runFor(10s);
        EXPECT_TRUE(f.trusted.get());
    }
}

// The watch is never started here, so every change is found by the calls themselves.
TEST(PermissionWatch, WindowControlWithoutTrustSaysSoAndShowsTheSettingsOncePerLoss) {
    WatchPart f;
    EXPECT_TRUE(f.watch.requireWindowControl());
    EXPECT_EQ(f.message.get(), "");

    f.desktop.setTrusted(false);
    EXPECT_FALSE(f.watch.requireWindowControl());
    // Blanked to show that each refusal writes the text again, even when the settings are not
    // shown a second time.
    f.message = "";
    EXPECT_FALSE(f.watch.requireWindowControl());
    EXPECT_EQ(f.message.get(), f.watch.message());
    EXPECT_EQ(f.told, (std::vector<std::string>{"lost", "settings"}));

    // Trust that came and went again shows the settings again.
    f.desktop.setTrusted(true);
    // This reading is needed: without it the watch would see no trust before and none after, and
    // would not count a new loss.
    f.watch.check();
    f.desktop.setTrusted(false);
    EXPECT_FALSE(f.watch.requireWindowControl());
    EXPECT_EQ(f.told, (std::vector<std::string>{"lost", "settings", "gained", "lost", "settings"}));
}

} // namespace
} // namespace quillmar::testing
