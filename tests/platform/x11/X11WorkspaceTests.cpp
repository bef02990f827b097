// The workspace notifications, application control, pointer and event monitors of the X11 bundle, on
// the Qt loop with real clients driven by xdotool.

#include "X11LoopFixture.hpp"
#include "X11ProtocolCount.hpp"

#include "platform/x11/X11RootState.hpp"

#include <unistd.h>

#include <algorithm>
#include <map>

namespace quillmar {
namespace {

using namespace x11test;
using namespace std::chrono_literals;

// Each helper reads the server afresh on every call, so it can be polled inside a wait.
class X11Workspace : public LoopTest {
protected:
    xcb_window_t active() { return readRootState(*x).active; }
    // Desktops count from zero. An empty value equals no number, so comparisons with it simply
    // fail.
    std::optional<std::uint32_t> desktop() { return readRootState(*x).currentDesktop; }
    // Bottom to top.
    std::size_t stackIndex(xcb_window_t w) {
        // The list runs front to back and is searched from its end. With front to back C, B, A,
        // the index of A is 0 and that of C is 2. A window not in the list gets the list's size,
        // here 3, which is above every real index.
        auto stacking = frontToBack(*x);
        return static_cast<std::size_t>(std::find(stacking.rbegin(), stacking.rend(), w) - stacking.rbegin());
    }
    void activateByTool(xcb_window_t w) {
        // A failed assertion leaves only this helper, not the test, so callers follow up with
        // their own wait for the effect.
        ASSERT_EQ(run({"xdotool", "windowactivate", "--sync", std::to_string(w)}), 0);
    }
};

TEST_F(X11Workspace, EventsFollowProcessesTheActiveWindowAndTheDesktop) {
    std::map<WorkspaceEvent, int> heard;
    // Each observer copies its event, since the loop variable changes, but all share the one map.
    // Reading an event that was never heard yields zero.
    for (WorkspaceEvent event : {WorkspaceEvent::applicationActivated, WorkspaceEvent::applicationLaunched,
                                 WorkspaceEvent::applicationTerminated, WorkspaceEvent::activeSpaceChanged})
        bundle->workspaceEvents->addObserver(event, [&heard, event] { ++heard[event]; });

    Started term = start(*x, {"xterm", "-title", "Events Term"}, "Events Term");
    ASSERT_NE(term.window, XCB_NONE);
    // Held by pointer so that the process can be ended in mid-test, while the xterm stays until
    // the scope closes.
    auto logo = std::make_unique<Started>(start(*x, {"xlogo", "-title", "Events Logo"}, "Events Logo"));
    ASSERT_NE(logo->window, XCB_NONE);
    const xcb_window_t ownA = client.create(window("Own A"));
    const xcb_window_t ownB = client.create(window("Own B"));
    ASSERT_NE(ownB, XCB_NONE);
    // The xterm, the xlogo and the test itself make three processes for four windows. The barrier
    // comes before the exact count so that a surplus notification would still be caught.
    ASSERT_TRUE(loop->runUntil([&] { return heard[WorkspaceEvent::applicationLaunched] >= 3; }, 3s));
    barrier();
    EXPECT_EQ(heard[WorkspaceEvent::applicationLaunched], 3) << "one per process, not one per window";

    struct Step {
        const char* what;
        xcb_window_t window;
        int activations;
    };
    // The order matters: the last step expects no activation only because the step before it left
    // the same process active.
    for (const Step& step : {Step{"another process", term.window, 1}, Step{"our own process", ownA, 1},
                             Step{"another window of the same process", ownB, 0}}) {
        SCOPED_TRACE(step.what);
        heard.clear();
        activateByTool(step.window);
        ASSERT_TRUE(waitUntil([&] { return active() == step.window; }));
        barrier();
        EXPECT_EQ(heard[WorkspaceEvent::applicationActivated], step.activations);
    }

    heard.clear();
    // One of the test's two windows goes together with the whole xlogo process, so just one
    // termination is due.
    client.destroy(ownA);
    logo.reset();
    ASSERT_TRUE(loop->runUntil([&] { return heard[WorkspaceEvent::applicationTerminated] >= 1; }, 3s));
    // The count is meaningful only once the closed window has left the client list; checked
    // earlier, a wrong second termination could be missed.
    ASSERT_TRUE(waitUntil([&] { return clientsTitled(*x, "Own A").empty(); }));
    barrier();
    EXPECT_EQ(heard[WorkspaceEvent::applicationTerminated], 1) << "our process still owns a window";

    heard.clear();
    ASSERT_EQ(run({"xdotool", "set_desktop", "1"}), 0);
    ASSERT_TRUE(waitUntil([&] { return desktop() == 1u; }));
    // Lets the first switch be handled before the second. The desktop ends where it began, so two
    // switches seen together could pass for none.
    barrier();
    ASSERT_EQ(run({"xdotool", "set_desktop", "0"}), 0);
    ASSERT_TRUE(waitUntil([&] { return desktop() == 0u; }));
    barrier();
    EXPECT_EQ(heard[WorkspaceEvent::activeSpaceChanged], 2);
}

TEST_F(X11Workspace, ActivatingAProcessSwitchesToItsDesktopAndRaisesWhatIsAsked) {
    Started term = start(*x, {"xterm", "-title", "Elsewhere"}, "Elsewhere");
    ASSERT_NE(term.window, XCB_NONE);
    ASSERT_EQ(run({"xdotool", "set_desktop_for_window", std::to_string(term.window), "1"}), 0);
    // The window stops being viewable once it sits on a desktop that is not shown, which proves
    // the move took effect.
    ASSERT_TRUE(waitUntil([&] { return !readWindow(*x, term.window, X11Fields::status)->viewable; }));
    barrier();

    EXPECT_TRUE(bundle->applications->activate(term.process->pid(), ActivationOptions::none));
    EXPECT_TRUE(waitUntil([&] { return desktop() == 1u && active() == term.window; }));
    // Back to the first desktop, so that the windows below are not opened on the one the
    // activation switched to.
    ASSERT_EQ(run({"xdotool", "set_desktop", "0"}), 0);
    ASSERT_TRUE(waitUntil([&] { return desktop() == 0u; }));
    barrier();

    // A process id that owns no window here, so both calls must report failure.
    const std::int32_t nobody = 0x3FFFFFF0;
    EXPECT_FALSE(bundle->applications->activate(nobody, ActivationOptions::none));
    EXPECT_TRUE(bundle->applications->unhide(term.process->pid()));
    EXPECT_FALSE(bundle->applications->unhide(nobody));

    // Two windows of ours under another process's window: only `allWindows` brings both above it.
    struct Case {
        ActivationOptions options;
        // Whether the rear window is expected above the other process's window as well.
        bool backRaised;
    };
    for (const Case& c : {Case{ActivationOptions::none, false}, Case{ActivationOptions::allWindows, true}}) {
        SCOPED_TRACE(c.backRaised ? "all windows" : "front window");
        // Created back first, then front, then the cover, for a stack of back, front, cover from
        // the bottom up. Each pass makes its own windows because activation reorders them.
        const xcb_window_t back = client.create(window("Back", 100, 100, 300, 200));
        const xcb_window_t front = client.create(window("Front", 150, 150, 300, 200));
        Started cover = start(*x, {"xlogo", "-title", "Cover"}, "Cover");
        ASSERT_NE(cover.window, XCB_NONE);
        activateByTool(cover.window);
        ASSERT_TRUE(waitUntil([&] { return stackIndex(cover.window) > stackIndex(front); }));
        barrier();

        EXPECT_TRUE(bundle->applications->activate(getpid(), c.options));
        EXPECT_TRUE(waitUntil([&] { return active() == front; }));
        EXPECT_GT(stackIndex(front), stackIndex(cover.window));
        // The windows behind the front one are raised without the focus, which not every manager does.
        EXPECT_EQ(stackIndex(back) > stackIndex(cover.window), c.backRaised && managerRaisesWithoutFocus());
        EXPECT_LT(stackIndex(back), stackIndex(front)) << "their own order kept";
        // Removed so that the next pass activates a process whose only windows are the new pair.
        client.destroy(back);
        client.destroy(front);
    }
}

TEST_F(X11Workspace, ThePointerReadsInTheScreensSpaceWithButtonsAndModifiers) {
    splitIntoTwoMonitors();
    // A scope object rather than a closing call, because a failed assertion returns from the test
    // early and destructors still run then.
    JoinedAtEnd joined;
    barrier();
    // RIGHT (960,0 960x1080) is primary: the screen space's origin is its bottom-left corner.
    ASSERT_EQ(run({"xdotool", "mousemove", "1000", "100"}), 0);
    // The primary starts at x 960, so 1000 becomes 40. Height counts upwards from its bottom, so
    // 100 becomes 1080 - 100 = 980.
    EXPECT_EQ(bundle->pointer->location(), (Point{40, 980}));
    ASSERT_EQ(run({"xdotool", "mousemove", "10", "1070"}), 0);
    // Left of the primary x turns negative: 10 - 960 = -950, and 1080 - 1070 = 10.
    EXPECT_EQ(bundle->pointer->location(), (Point{-950, 10}));

    struct Case {
        const char* button;
        std::uint32_t pressed;
    };
    // X numbers the middle button 2 and the right one 3. Comparing the whole mask also shows that
    // no other button is reported.
    for (const Case& c :
         {Case{"1", MouseButton::left}, Case{"3", MouseButton::right}, Case{"2", MouseButton::middle}}) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(bundle->pointer->pressedButtons(), 0u);
        ASSERT_EQ(run({"xdotool", "mousedown", c.button}), 0);
        EXPECT_EQ(bundle->pointer->pressedButtons(), c.pressed);
        ASSERT_EQ(run({"xdotool", "mouseup", c.button}), 0);
    }

    EXPECT_EQ(bundle->pointer->modifierFlags(), 0u);
    ASSERT_EQ(run({"xdotool", "keydown", "shift", "keydown", "ctrl", "keydown", "alt", "keydown", "super"}),
              0);
    EXPECT_EQ(bundle->pointer->modifierFlags(),
              EventModifier::shift | EventModifier::control | EventModifier::option | EventModifier::command);
    // Keys pressed through xdotool stay down after it exits, so they must be released before
    // anything else runs.
    ASSERT_EQ(run({"xdotool", "keyup", "shift", "keyup", "ctrl", "keyup", "alt", "keyup", "super"}), 0);
    EXPECT_EQ(bundle->pointer->modifierFlags(), 0u);
}

class X11GlobalMonitors : public X11Workspace {
protected:
    // Grows while the loop runs. A pointer returned by after() points into it and may dangle once
    // another event is added, so tests use it before their next call.
    std::vector<MonitoredEvent> events;
    EventMonitors& monitors() { return *bundle->eventMonitors; }
    // The cast is unchecked and relies on the bundle holding the X11 monitors.
    X11InputMonitors& backend() { return static_cast<X11InputMonitors&>(monitors()); }

    EventMonitorToken watch(EventMask mask) {
        auto token = monitors().addMonitor(mask, [this](const MonitoredEvent& e) { events.push_back(e); });
        EXPECT_TRUE(token);
        return token.value_or(0);
    }
    // Runs the tool, then the loop until an event of `type` arrived.
    const MonitoredEvent* after(std::vector<std::string> tool, EventType type) {
        // The tool finishes before the loop runs, so its events are waiting and are delivered by
        // the loop below.
        EXPECT_EQ(run(tool), 0);
        const MonitoredEvent* found = nullptr;
        loop->runUntil(
            [&] {
                // Keeps the last match and looks at the whole list, so an event of this type left
                // from before would satisfy the wait at once. Null comes back if none arrives
                // within two seconds.
                for (const MonitoredEvent& e : events)
                    if (e.type == type)
                        found = &e;
                return found != nullptr;
            },
            2s);
        return found;
    }
};

// Motion needs two bits: it counts as dragged while the left button is held and as moved
// otherwise.
constexpr EventMask mouse = eventMask(EventType::leftMouseDown) | eventMask(EventType::leftMouseUp) |
                            eventMask(EventType::leftMouseDragged) | eventMask(EventType::mouseMoved) |
                            eventMask(EventType::rightMouseDown) | eventMask(EventType::scrollWheel);

TEST_F(X11GlobalMonitors, SelectNothingWhileNoMonitorWantsIt) {
    EXPECT_EQ(backend().selectedInput(), 0u);
    EXPECT_FALSE(backend().selectedModifiers());
    const EventMonitorToken down = watch(eventMask(EventType::leftMouseDown));
    EXPECT_NE(backend().selectedInput(), 0u);
    EXPECT_FALSE(backend().selectedModifiers());
    // Modifier changes are selected apart from the other input. Removing the button monitor below
    // therefore brings the input selection to zero while this one stays.
    const EventMonitorToken flags = watch(eventMask(EventType::flagsChanged));
    EXPECT_TRUE(backend().selectedModifiers());
    monitors().removeMonitor(down);
    EXPECT_EQ(backend().selectedInput(), 0u);
    monitors().removeMonitor(flags);
    EXPECT_FALSE(backend().selectedModifiers());

    // Produces motion, a click and a modifier change, so a selection left behind for either
    // removed monitor would show up as an event.
    ASSERT_EQ(run({"xdotool", "mousemove", "300", "300", "click", "1", "keydown", "shift", "keyup", "shift"}),
              0);
    barrier();
    EXPECT_TRUE(events.empty());
}

TEST_F(X11GlobalMonitors, MouseEventsArriveInOrderWithTheirLocations) {
    splitIntoTwoMonitors();
    JoinedAtEnd joined;
    ASSERT_EQ(run({"xdotool", "mousemove", "1000", "100"}), 0);
    watch(mouse);
    barrier();
    // Drops whatever the setup caused, so that the recorded order starts with the button press.
    events.clear();

    const MonitoredEvent* down = after({"xdotool", "mousedown", "1"}, EventType::leftMouseDown);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->location, (Point{40, 100})) << "the global space: y down from the primary's top";
    // Relative moves: an absolute one warps the pointer, and no device reports a warp.
    const MonitoredEvent* dragged =
        after({"xdotool", "mousemove_relative", "100", "100"}, EventType::leftMouseDragged);
    ASSERT_TRUE(dragged);
    // The drag adds 100 on each axis to the (40, 100) of the press.
    EXPECT_EQ(dragged->location, (Point{140, 200}));
    const MonitoredEvent* up = after({"xdotool", "mouseup", "1"}, EventType::leftMouseUp);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->location, (Point{140, 200}));
    // The double dash ends the tool's options, so that -600 is read as a distance. From (140, 200)
    // the pointer goes to (-460, 600), on the left monitor.
    const MonitoredEvent* moved =
        after({"xdotool", "mousemove_relative", "--", "-600", "400"}, EventType::mouseMoved);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->location, (Point{-460, 600}));
    ASSERT_TRUE(after({"xdotool", "click", "4"}, EventType::scrollWheel));
    barrier();

    // One move may be reported as several events, so equal neighbours are merged: down, dragged,
    // dragged, up becomes down, dragged, up.
    std::vector<EventType> order;
    for (const MonitoredEvent& e : events)
        if (order.empty() || order.back() != e.type)
            order.push_back(e.type);
    EXPECT_EQ(order,
              (std::vector<EventType>{EventType::leftMouseDown, EventType::leftMouseDragged,
                                      EventType::leftMouseUp, EventType::mouseMoved, EventType::scrollWheel}))
        << "the wheel's release is no event";
}

TEST_F(X11GlobalMonitors, ABurstOfEventsCostsOnePointerQuery) {
    ASSERT_EQ(run({"xdotool", "mousemove", "200", "300"}), 0);
    watch(mouse);
    barrier();
    events.clear();
    // Counting starts after the setup, so only the burst is measured.
    countProtocol(platform->desktop().requests().xcb());
    // Read together: the loop does not run while the tool does.
    std::vector<std::string> tool = {"xdotool"};
    for (int i = 0; i < 10; ++i)
        tool.insert(tool.end(), {"mousemove_relative", "10", "5"});
    ASSERT_EQ(run(tool), 0);
    loop->runUntil([&] { return events.size() >= 10; }, 2s);
    ASSERT_GE(events.size(), 10u);
    // A query for each event would cost at least ten round trips.
    EXPECT_LE(protocolCount(platform->desktop().requests().xcb()).roundTrips, 2u);
    // Ten moves of (10, 5) from (200, 300) end at (300, 350).
    EXPECT_EQ(events.back().location, (Point{300, 350}));
}

TEST_F(X11GlobalMonitors, ModifierChangesCarryTheirFlags) {
    watch(eventMask(EventType::flagsChanged));
    barrier();
    ASSERT_EQ(run({"xdotool", "keydown", "shift"}), 0);
    // Each press is awaited alone before the next is sent, which pins its event to its place in
    // the list.
    ASSERT_TRUE(loop->runUntil([&] { return events.size() == 1; }, 2s));
    ASSERT_EQ(run({"xdotool", "keydown", "ctrl"}), 0);
    ASSERT_TRUE(loop->runUntil([&] { return events.size() == 2; }, 2s));
    ASSERT_EQ(run({"xdotool", "keyup", "ctrl", "keyup", "shift"}), 0);
    ASSERT_TRUE(loop->runUntil([&] { return events.size() >= 4; }, 2s));
    std::vector<std::uint64_t> flags;
    for (const MonitoredEvent& e : events) {
        EXPECT_EQ(e.type, EventType::flagsChanged);
        flags.push_back(e.modifierFlags);
    }
    // Each event carries the state after its change: shift, then shift with control, then shift
    // again once control is up, then nothing.
    EXPECT_EQ(flags,
              (std::vector<std::uint64_t>{EventModifier::shift, EventModifier::shift | EventModifier::control,
                                          EventModifier::shift, 0}));
}

} // namespace
} // namespace quillmar
