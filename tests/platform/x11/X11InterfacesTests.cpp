// The window-server list, screens, hot keys, process front and workspace interfaces on the server.

#include "X11TestSession.hpp"

#include "platform/AXNames.hpp"
#include "platform/x11/X11MonitorAreas.hpp"
#include "platform/x11/X11Platform.hpp"
#include "platform/x11/X11RootState.hpp"
#include "platform/x11/X11WindowInfo.hpp"

#include <unistd.h>

namespace quillmar {
namespace {

using namespace x11test;

// Adds a view of the window list narrowed to this process, so that the exact counts in the tests
// do not depend on windows of other processes.
class X11Interfaces : public PlatformTest {
protected:
    std::vector<WindowListEntry> entries(std::uint32_t options) {
        auto list = platform->windowList().copyWindowInfo(options);
        EXPECT_TRUE(list);
        std::vector<WindowListEntry> ours;
        // A failed read is recorded by the expectation above and then treated as an empty list, so
        // the helper does not dereference a missing value.
        for (auto& e : list.value_or(std::vector<WindowListEntry>{}))
            if (e.ownerPID == getpid())
                ours.push_back(e);
        return ours;
    }
};

TEST_F(X11Interfaces, WindowListIsFrontToBackAndKeepsOtherDesktopsOffScreen) {
    // Created in this order, so B ends up in front of A; the front-to-back check below relies on
    // it.
    xcb_window_t a = client.create(window("List A", 100, 100, 400, 300));
    xcb_window_t b = client.create(window("List B", 200, 150, 300, 200));
    xcb_window_t elsewhere = client.create(window("Elsewhere", 300, 300, 200, 200));
    ASSERT_NE(elsewhere, XCB_NONE);
    // Move one window to the second desktop, as a user would.
    xcb_client_message_event_t event{};
    // The EWMH request to change a window's desktop: sent to the root with the substructure masks
    // so that the manager receives it. Desktops count from 0, so 1 is the second, and the 2 names
    // a pager as the source, which stands for direct user action.
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = elsewhere;
    event.type = x->ewmh()._NET_WM_DESKTOP;
    event.data.data32[0] = 1;
    event.data.data32[1] = 2;
    xcb_send_event(x->xcb(), 0, x->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    x->flush();
    // The manager acts on the message in its own time, so the lists are compared only after the
    // moved window has left the on-screen one.
    ASSERT_TRUE(waitUntil([&] { return entries(WindowListOption::onScreenOnly).size() == 2; }));

    auto all = entries(WindowListOption::all | WindowListOption::excludeDesktopElements);
    ASSERT_EQ(all.size(), 3u) << "windows of other desktops are listed";
    auto onscreen = entries(WindowListOption::onScreenOnly | WindowListOption::excludeDesktopElements);
    ASSERT_EQ(onscreen.size(), 2u);
    EXPECT_EQ(onscreen[0].number, b) << "front first";
    EXPECT_EQ(onscreen[1].number, a);
    EXPECT_EQ(onscreen[0].name, "List B");
    EXPECT_EQ(onscreen[0].layer, 0);
    EXPECT_EQ(onscreen[0].alpha, 1.0);
    EXPECT_EQ(onscreen[0].isOnscreen, true);
    EXPECT_EQ(onscreen[0].bounds, readWindow(*x, b, X11Fields::geometry)->frame());
    for (auto& e : all) {
        // The full list still holds the moved window, but must flag it as off screen.
        if (e.number == elsewhere) {
            EXPECT_EQ(e.isOnscreen, false);
        }
    }

    AXValue value;
    platform->accessibility().copyAttributeValue(platform->accessibility().application(getpid()),
                                                 AXName::windows, value);
    EXPECT_EQ(valueAs<std::vector<AXElement>>(value)->size(), 2u)
        << "an application's windows: this desktop's";

    // Focusing a window of another desktop goes there first; the manager would only flag it otherwise.
    auto lookup = platform->processFront().processForPID(getpid());
    ASSERT_EQ(lookup.status, 0);
    EXPECT_EQ(platform->processFront().setFrontProcessWithOptions(lookup.psn, elsewhere, 0x200), 0);
    // Both are required in one reading: the desktop has changed and the requested window is the
    // active one there.
    EXPECT_TRUE(waitUntil([&] {
        auto root = readRootState(*x);
        return root.currentDesktop == 1u && root.active == elsewhere;
    }));
    // The message is reused with its type and target changed; format and response type still hold.
    // Here the first value is the desktop to show, 0, and the second is a timestamp.
    event.window = x->root();
    event.type = x->ewmh()._NET_CURRENT_DESKTOP;
    event.data.data32[0] = 0;
    event.data.data32[1] = 0;
    xcb_send_event(x->xcb(), 0, x->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    x->flush();
    EXPECT_TRUE(waitUntil([&] { return readRootState(*x).currentDesktop == 0u; }));
}

// Runs the interfaces on a root split into two monitors, and lets a test begin only after the
// platform has reported the change.
class X11InterfacesOnTwoMonitors : public X11Interfaces {
protected:
    void SetUp() override {
        X11Interfaces::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the platform is used.
        if (HasFatalFailure())
            return;
        // Registered before the split, so that the notification it causes is counted.
        platform->screens().addParametersObserver([this] { ++changes; });
        splitIntoTwoMonitors();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(pump(platform->desktop().events(), [&] { return changes > 0; }));
    }
    // GoogleTest calls this even when SetUp failed, so a split that was made is undone then too.
    void TearDown() override { joinMonitors(); }

    // Number of screen parameter notifications so far; SetUp needs at least one.
    int changes = 0;
};

TEST_F(X11InterfacesOnTwoMonitors, ScreensAndFramesAreRelativeToThePrimary) {
    // The dock covers x 960 to 1920 and y 1040 to 1080 of the root, the bottom strip of the right
    // monitor only.
    ASSERT_NE(client.create(bottomDock("Right Dock", 960, 1040, 960, 40)), XCB_NONE);

    auto screens = platform->screens().screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].localizedName, "RIGHT");
    // The primary comes first and sets the origin. RIGHT lies at root x 960 and becomes 0, so the
    // left monitor, at root x 0, becomes -960.
    EXPECT_EQ(screens[0].frame, Rect(0, 0, 960, 1080));
    // With y pointing up, the dock's 40 pixels move the lower edge to 40 and leave 1080 - 40 =
    // 1040 of height.
    EXPECT_EQ(screens[0].visibleFrame, Rect(0, 40, 960, 1040)) << "y up: the dock takes the bottom";
    EXPECT_EQ(screens[1].frame, Rect(-960, 0, 960, 1080));
    EXPECT_EQ(screens[1].visibleFrame, screens[1].frame) << "the other monitor keeps all of its area";
    EXPECT_EQ(screens[0].safeAreaInsets, EdgeInsets{});
    ASSERT_TRUE(screens[0].displayNumber);
    auto uuid = platform->screens().displayUUID(*screens[0].displayNumber);
    ASSERT_TRUE(uuid);
    // An identifier must be the same on each call, differ between the two screens, and be absent
    // for a number that no screen has.
    EXPECT_EQ(uuid, platform->screens().displayUUID(*screens[0].displayNumber));
    EXPECT_NE(uuid, platform->screens().displayUUID(*screens[1].displayNumber));
    EXPECT_FALSE(platform->screens().displayUUID(12345));

    xcb_window_t w = client.create(window("On Left", 100, 100, 400, 300));
    ASSERT_NE(w, XCB_NONE);
    Accessibility& ax = platform->accessibility();
    AXElement element = platform->desktop().windowElement(w);
    AXValue value;
    ASSERT_EQ(ax.copyAttributeValue(element, AXName::position, value), AXError::success);
    const Rect rootFrame = readWindow(*x, w, X11Fields::geometry)->frame();
    // Reading subtracts the primary's root offset of 960 from x. Unlike the screen frames, window
    // positions count y downwards, as the root does, so y is unchanged.
    EXPECT_EQ(valueAs<Point>(value), (Point{rootFrame.origin.x - 960, rootFrame.origin.y}));
    // Writing goes the other way: x 10 becomes 10 + 960 = 970 on the root, and y stays 20.
    ax.setAttributeValue(element, AXName::position, Point{10, 20});
    EXPECT_TRUE(waitUntil([&] {
        return readWindow(*x, w, X11Fields::geometry)->frame().origin == Point{970, 20};
    }));
    auto list = platform->windowList().copyWindowInfo(WindowListOption::onScreenOnly);
    ASSERT_TRUE(list);
    for (auto& e : *list) {
        if (e.number == w) {
            // The window list must use the same primary-relative coordinates as the accessibility
            // position.
            EXPECT_EQ(e.bounds->origin, (Point{10, 20}));
        }
    }
}

// Covers a server that has a root but reports no monitor at all.
class X11InterfacesWithoutMonitors : public X11Interfaces {
protected:
    void SetUp() override {
        X11Interfaces::SetUp();
        if (HasFatalFailure())
            return;
        // A root smaller than the output switches the output off: no monitor is left, and the root is
        // smaller than it was when the connections were opened.
        run({"xrandr", "--fb", "1920x900"});
        // The read must succeed and give an empty list; a failed read does not count as having no
        // monitors.
        ASSERT_TRUE(waitUntil([&] {
            auto monitors = readMonitors(*x);
            return monitors && monitors->empty();
        }));
    }
    // Switches the output on again and makes it primary, undoing what the smaller root did.
    void TearDown() override {
        run({"xrandr", "--output", "screen", "--auto"});
        run({"xrandr", "--output", "screen", "--primary"});
    }
};

TEST_F(X11InterfacesWithoutMonitors, TheWholeRootAsItIsNowIsOneNumberedScreen) {
    // The dock spans y 860 to 900, so it touches the bottom of the shrunken root.
    ASSERT_NE(client.create(bottomDock("Bottom Dock", 0, 860, 1920, 40)), XCB_NONE);

    auto screens = platform->screens().screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(screens[0].displayNumber) << "a screen without a number would not be listed as a display";
    // The frame must follow the current height of 900. Taking off the 40 of the dock leaves 860,
    // starting at 40 because y points up.
    EXPECT_EQ(screens[0].frame, Rect(0, 0, 1920, 900));
    EXPECT_EQ(screens[0].visibleFrame, Rect(0, 40, 1920, 860))
        << "the strut is measured from the root's bottom now";
}

// Collects the identifiers in order of arrival. Handlers get its address as user data, so it must
// outlive their registration.
struct Pressed {
    std::vector<HotKeyID> ids;
};

// The handler the hot key tests install. An event that yields no identifier is answered as not
// handled and records nothing.
std::int32_t record(const HotKeyEvent* event, void* userData) {
    HotKeyID id;
    if (event->hotKeyID(id) != 0)
        return eventNotHandledErr;
    // The cast holds only because each installation in these tests passes the address of a
    // Pressed.
    static_cast<Pressed*>(userData)->ids.push_back(id);
    return 0;
}

TEST_F(X11Interfaces, HotKeysReachTheHandlerWithTheirIdentifier) {
    Pressed pressed;
    HotKeys& keys = platform->hotKeys();
    auto handler = keys.installPressedHandler(record, &pressed);
    ASSERT_EQ(handler.status, 0);
    const HotKeyID id{0x516C4D72, 3};
    auto registration = keys.registerHotKey(0x7B /* left arrow */, 0x1000 | 0x800, id);
    ASSERT_EQ(registration.status, 0);
    ASSERT_TRUE(registration.ref);

    // The key names here stand for the same combination as the key code and modifier bits
    // registered above.
    run({"xdotool", "key", "ctrl+alt+Left"});
    ASSERT_TRUE(pump(platform->desktop().events(), [&] { return !pressed.ids.empty(); }));
    EXPECT_EQ(pressed.ids, std::vector<HotKeyID>{id});

    // The same combination from another registry of this process is ours already, but another
    // client's grab is refused as held elsewhere.
    std::string error;
    // Declared before the second platform, so it is destroyed after it and stays valid for as long
    // as that platform may write to it.
    MemoryLog otherLog;
    auto other = X11Platform::open(nullptr, otherLog, error);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->hotKeys().registerHotKey(0x7B, 0x1000 | 0x800, HotKeyID{1, 1}).status,
              eventHotKeyExistsErr);

    // The refused registration is tried again with the same arguments, so its success shows that
    // unregistering gave the grab back to the server.
    EXPECT_EQ(keys.unregisterHotKey(*registration.ref), 0);
    EXPECT_EQ(other->hotKeys().registerHotKey(0x7B, 0x1000 | 0x800, HotKeyID{1, 1}).status, 0)
        << "released for others";
    EXPECT_EQ(keys.removeHandler(*handler.handler), 0);
}

// A held combination acts once: the server's repeats of a held key are not new presses.
TEST_F(X11Interfaces, AHeldHotKeyActsOnce) {
    Pressed pressed;
    HotKeys& keys = platform->hotKeys();
    auto handler = keys.installPressedHandler(record, &pressed);
    auto registration = keys.registerHotKey(0x7C /* right arrow */, 0x1000 | 0x800, HotKeyID{0x516C4D72, 4});
    ASSERT_EQ(registration.status, 0);

    // Repeats start after 50 ms and then come 50 times a second, one every 20 ms. Holding the key
    // for 0.4 s thus gives about (400 - 50) / 20 = 17 repeats, which would show up as extra
    // presses.
    ASSERT_EQ(run({"xset", "r", "rate", "50", "50"}), 0);
    run({"xdotool", "keydown", "ctrl+alt+Right", "sleep", "0.4", "keyup", "ctrl+alt+Right"});
    ASSERT_TRUE(pump(platform->desktop().events(), [&] { return !pressed.ids.empty(); }));
    // The wait above ends at the first press; repeats still on their way must be read before a
    // count of one means anything.
    settle(platform->desktop().events(), {x.get()});
    EXPECT_EQ(pressed.ids.size(), 1u);

    run({"xdotool", "key", "ctrl+alt+Right"});
    ASSERT_TRUE(pump(platform->desktop().events(), [&] { return pressed.ids.size() == 2; }))
        << "a new press after the release acts again";
    // Without numbers, xset puts the repeat rate back to its default.
    run({"xset", "r", "rate"});
    keys.unregisterHotKey(*registration.ref);
    keys.removeHandler(*handler.handler);
}

TEST_F(X11Interfaces, ProcessFrontActivatesTheWindowAndWorkspaceListsItsOwner) {
    xcb_window_t first = client.create(window("Front One"));
    xcb_window_t second = client.create(window("Front Two"));
    ASSERT_NE(second, XCB_NONE);
    ProcessFront& front = platform->processFront();
    EXPECT_TRUE(front.resolveEntryPoints());
    auto lookup = front.processForPID(getpid());
    ASSERT_EQ(lookup.status, 0);
    EXPECT_EQ(front.processForPID(999999).status, X11ProcessFront::processNotFound);

    // The older of the two windows is asked for, so that its becoming active comes from this call
    // and not from its being the newest.
    EXPECT_EQ(front.setFrontProcessWithOptions(lookup.psn, first, 0x200), 0);
    EXPECT_TRUE(waitUntil([&] { return readRootState(*x).active == first; }));
    // An id that belongs to no window must be refused with an error of its own, apart from the one
    // for an unknown process.
    EXPECT_EQ(front.setFrontProcessWithOptions(lookup.psn, 0x7FFFFFF, 0x200),
              X11ProcessFront::parameterError);

    SystemWorkspace& workspace = platform->workspace();
    // The frontmost application follows from the window activated above, which belongs to this
    // process; it may lag behind, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return workspace.frontmostApplication() == getpid(); }));
    EXPECT_EQ(workspace.currentProcessIdentifier(), getpid());
    auto apps = workspace.runningApplications();
    auto ours =
        std::find_if(apps.begin(), apps.end(), [](const RunningApplication& a) { return a.pid == getpid(); });
    ASSERT_NE(ours, apps.end());
    // The regular policy matters to discovery, which passes over applications with any other.
    EXPECT_EQ(ours->activationPolicy, ActivationPolicy::regular);
    EXPECT_FALSE(ours->hidden);
}

} // namespace
} // namespace quillmar
