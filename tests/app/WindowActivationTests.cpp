/*
 * Drives each way of bringing a window or an application to the front against a simulated desktop,
 * then checks which callbacks the activation makes, in what order, and which message it leaves.
 * The rig discovers its single window by running the virtual loop until idle, so the activation
 * has a filled list to look in. A test makes the call, runs the loop again and only then reads the
 * record. The second test destroys the activation between the call and that run.
 */
#include "app/WindowActivation.hpp"

#include "platform/sim/SimPlatform.hpp"
#include "platform/sim/SimWindowList.hpp"
#include "runtime/VirtualLoop.hpp"
#include "support/SimAppPorts.hpp"

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

// One application with one window on one screen, discovered, and an activation that records what it
// tells the coordinator.
struct ActivationRig {
    // Later members are built from earlier ones, so the order matters. The activation comes after
    // the state its callbacks write to and is destroyed before it.
    VirtualLoop loop;
    SimPlatform sim{loop};
    Platform platform = sim.bundle();
    AccessibilityService ax{platform};
    RecordingProgramHost program{loop};
    Localizer localizer;
    Published<std::vector<ManagedWindow>> windows;
    Published<std::vector<DisplayInfo>> displays;
    Published<std::string> message;
    const RunningApp notes{100, "Notes", "org.example.notes", false};
    std::vector<std::string> told;
    WindowActivation activation{
        platform, ax, program, localizer,
        ActivationView{windows, displays, message, [this] { return std::vector{notes}; },
                       [this] { told.push_back("updateFocus"); },
                       [this](bool reflow) {
                           told.push_back(reflow ? "requestRefresh(true)" : "requestRefresh(false)");
                       },
                       [this] { told.push_back("windowActivated"); }}};
    AXElement window;

    ActivationRig() {
        sim.screens.add(ScreenDescription{1, "Main", Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), {}});
        sim.desktop.addApplication(SimApplication{.pid = 100, .bundle = notes.bundle, .name = notes.name});
        window = sim.desktop.openWindow(100, SimWindow{.title = "Draft", .frame = Rect(10, 40, 600, 400)});
        sim.processFront.addProcess(100);
        // The screen added above measures its visible frame from the bottom, this list from the
        // top: 900 − 0 − 875 gives y = 25.
        displays = std::vector{DisplayInfo{"1", "Main", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true}};
        spawn(loop, discover(this));
        loop.runUntilIdle();
        sim.desktop.clearCalls();
    }

    // The application list is a local of the coroutine so that it lasts across the wait. `windows`
    // is filled only once the loop has run.
    static Task<void> discover(ActivationRig* rig) {
        std::vector<RunningApp> applications{rig->notes};
        std::vector<ManagedWindow> found = co_await rig->ax.discover(applications, rig->displays.get());
        rig->windows = std::move(found);
    }
};

TEST(WindowActivation, EachRouteTellsTheCoordinatorWhatToReadAgain) {
    struct Case {
        const char* name;
        std::function<void(ActivationRig&)> act;
        std::vector<std::string> told;
        std::string message;
    };
    const std::vector<Case> cases{
        {"a listed window",
         [](ActivationRig& r) { r.activation.activate(r.windows->front().id); },
         {"updateFocus", "windowActivated"},
         ""},
        {"a window nobody lists",
         [](ActivationRig& r) {
             // The process exists but the random identifier is in no list: the message reports the
             // failure, yet both callbacks still come.
             r.activation.activate(WindowID{100, UUID::random()});
         },
         {"updateFocus", "windowActivated"},
         "The window manager did not raise the selected window."},
        {"a window on another desktop",
         [](ActivationRig& r) {
             r.activation.activateOtherSpaceWindow(100, SimWindowList::windowNumber(r.window), "Draft");
         },
         {"updateFocus", "requestRefresh(false)"},
         ""},
        {"an application",
         [](ActivationRig& r) { r.activation.activateApplication(100); },
         {"requestRefresh(false)"},
         ""},
        {"an application that is not running",
         [](ActivationRig& r) { r.activation.activateApplication(999); },
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case, since neither the record nor the message is cleared between
        // calls.
        ActivationRig rig;
        ASSERT_EQ(rig.windows->size(), 1u);
        c.act(rig);
        rig.loop.runUntilIdle();
        EXPECT_EQ(rig.told, c.told);
        EXPECT_EQ(rig.message.get(), c.message);
    }
}

TEST(WindowActivation, ATaskStartedBeforeThePartWentAwayEndsQuietly) {
    ActivationRig rig;
    auto activation = std::make_unique<WindowActivation>(
        rig.platform, rig.ax, rig.program, rig.localizer,
        ActivationView{rig.windows, rig.displays, rig.message, [] { return std::vector<RunningApp>{}; },
                       [&] { rig.told.push_back("updateFocus"); },
                       [&](bool) { rig.told.push_back("refresh"); },
                       [&] { rig.told.push_back("windowActivated"); }});
    // The loop does not run between these calls and the reset, so whatever they started resumes
    // after its owner is gone. An empty record shows that no callback ran, neither at once nor
    // later.
    activation->activate(rig.windows->front().id);
    activation->activateApplication(100);
    activation.reset();
    rig.loop.runUntilIdle();
    EXPECT_TRUE(rig.told.empty());
}

} // namespace
} // namespace quillmar::testing
