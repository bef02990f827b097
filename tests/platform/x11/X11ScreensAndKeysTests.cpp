// Monitors, their usable areas and global hot keys on the private server.

#include "X11EventConnectionSession.hpp"

#include "platform/x11/X11MonitorAreas.hpp"
#include "platform/x11/X11RootState.hpp"

namespace quillmar {
namespace {

using namespace x11test;

class X11TwoMonitors : public EventConnectionTest {
protected:
    void SetUp() override {
        EventConnectionTest::SetUp();
        // A fatal failure in the base's SetUp ends only that function; without this check the next
        // line would use a connection that may not exist.
        if (HasFatalFailure())
            return;
        // Subscribed before the split, so that its announcement cannot be missed.
        heard = events->onScreensChanged.own([this] { ++screenChanges; });
        splitIntoTwoMonitors();
    }
    // googletest runs this even when SetUp or the test failed, so the split does not stay on the
    // server for the next test.
    void TearDown() override { joinMonitors(); }

    int screenChanges = 0;
    Subscription heard;
};

// The window manager answers the new monitors and the dock's strut in its own time, slow on a loaded
// machine: the waits bound only a failure, so they are generous.
constexpr int screenChangeWait = 10000;

TEST_F(X11TwoMonitors, ADockShrinksOnlyItsOwnMonitor) {
    EXPECT_TRUE(pump(
        *events, [&] { return screenChanges > 0; }, screenChangeWait))
        << "the change is announced";

    auto monitors = readMonitors(*x);
    ASSERT_TRUE(monitors);
    ASSERT_EQ(monitors->size(), 2u);
    EXPECT_EQ((*monitors)[0].name, "RIGHT") << "the primary comes first";
    EXPECT_TRUE((*monitors)[0].primary);
    EXPECT_EQ((*monitors)[0].bounds, Rect(960, 0, 960, 1080));
    EXPECT_EQ((*monitors)[1].bounds, Rect(0, 0, 960, 1080));
    EXPECT_NE(monitorUUID((*monitors)[0]), monitorUUID((*monitors)[1]));
    EXPECT_EQ(monitorUUID((*monitors)[0]), monitorUUID(readMonitors(*x)->front())) << "stable";

    // Set back to zero, so that the wait below can be met only by a change that arrives from here
    // on.
    screenChanges = 0;
    ASSERT_NE(client.create(bottomDock("Dock", 960, 1040, 960, 40)), XCB_NONE);
    EXPECT_TRUE(pump(
        *events, [&] { return screenChanges > 0; }, screenChangeWait))
        << "a new strut is a screen change";

    const Size root{1920, 1080};
    auto struts = readStruts(*x, readRootState(*x).clients, root);
    ASSERT_EQ(struts.size(), 1u);
    // The dock covers rows 1040 to 1079 of the right half, so that monitor keeps 1040 rows and the
    // left one all 1080.
    EXPECT_EQ(usableArea((*monitors)[0].bounds, struts, root), Rect(960, 0, 960, 1040));
    EXPECT_EQ(usableArea((*monitors)[1].bounds, struts, root), Rect(0, 0, 960, 1080));
}

class X11HotKeys : public GrabsTest {
protected:
    void SetUp() override {
        GrabsTest::SetUp();
        if (HasFatalFailure())
            return;
        // Hands the connection's keyboard mapping events on to the grabs.
        mappings = events->onMappingNotify.own(
            [this](xcb_mapping_notify_event_t* event) { grabs->mappingChanged(event); });
    }

    Subscription mappings;
};

constexpr std::uint32_t keyP = 0x23, keyO = 0x1F, control = 0x1000, option = 0x800;

TEST_F(X11HotKeys, DeliveredWithNumLockOnAndOnlyForTheExactCombination) {
    ASSERT_EQ(grabs->grab(7, keyP, control | option), 0);
    // Num Lock adds a modifier bit to every key press, and an X grab matches its modifiers
    // exactly, so a grab for control and option alone would miss the press below.
    ASSERT_EQ(run({"xdotool", "key", "Num_Lock"}), 0);
    run({"xdotool", "key", "ctrl+alt+shift+p"});
    run({"xdotool", "key", "ctrl+alt+p"});
    run({"xdotool", "key", "Num_Lock"});
    EXPECT_TRUE(pump(*events, [&] { return !pressed.empty(); }));
    // Waits for whatever is still on its way, so that a delivery for the combination with shift
    // would show up as a second entry.
    settle(*events, {x.get()});
    EXPECT_EQ(pressed, std::vector<std::uint64_t>{7});

    // After the release, the same keys that were delivered above must leave the cleared list
    // empty.
    grabs->ungrab(7);
    pressed.clear();
    run({"xdotool", "key", "ctrl+alt+p"});
    settle(*events, {x.get()});
    EXPECT_TRUE(pressed.empty()) << "released grabs deliver nothing";
}

TEST_F(X11HotKeys, ACombinationHeldByAnotherClientIsRefused) {
    // Another client takes control+alt+o first, in the plain variant only.
    X11Connection& other = client.connection();
    auto* symbols = xcb_key_symbols_alloc(other.xcb());
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 'o');
    ASSERT_TRUE(codes && codes[0]);
    // The checked form waits for the server's answer, so the other client surely holds the
    // combination before the grab below is tried.
    auto* error = xcb_request_check(other.xcb(),
                                    xcb_grab_key_checked(other.xcb(), 1, other.root(), 0x04 | 0x08, codes[0],
                                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    EXPECT_EQ(error, nullptr);
    std::free(error);
    std::free(codes);
    xcb_key_symbols_free(symbols);

    // Only the variant without lock bits is taken, yet the whole grab must report the refusal.
    EXPECT_EQ(grabs->grab(8, keyO, control | option), XCB_ACCESS);
    EXPECT_EQ(grabs->grab(9, keyP, control | option), 0) << "other combinations are unaffected";
    // Code 0x37 translates to no keysym, so the result is the grabs' own code and not an X error.
    EXPECT_EQ(grabs->grab(10, 0x37 /* the command key alone */, 0), X11HotKeyGrabs::noSuchKey);
}

} // namespace
} // namespace quillmar
