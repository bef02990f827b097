// The keyboard grab on the private server: the switcher's, taken while its shortcut is held, and the
// recorder's, held for a window.

#include "X11LoopSession.hpp"

#include "platform/EventMonitors.hpp"
#include "platform/x11/X11KeyboardGrab.hpp"

#include <xcb/xcb_keysyms.h>

namespace quillmar {
namespace {

using namespace x11test;
using namespace std::chrono_literals;

// Drives the keyboard grab with real key presses from xdotool and with rival X clients that hold,
// bind or ask for the keyboard. The fixture gathers the delivered keys and counts the losses; each
// session test takes the grab, runs the loop until the awaited state shows, and then compares
// both. A barrier comes before checks that nothing further arrived, since a wait for a number of
// keys would end before a surplus one came. The last test needs no server and feeds made-up focus
// events to the rule that decides whether a grab has ended.
constexpr std::uint32_t tabKey = 48, escapeKey = 53, option = 0x800;

// The members are public because the shortcut handler, a free function, reaches the fixture
// through its data pointer. Both grab callbacks write into the fixture.
class X11Grab : public LoopSessionTest {
public:
    void grab(std::uint64_t window = KeyboardGrab::wholeScreen) {
        bundle->keyboardGrab->grab([this](const KeyPress& key) { keys.push_back(key); }, [this] { ++lost; },
                                   window);
    }

    // Whether another client (a screen locker) is given the keyboard now; it lets go at once.
    bool anotherClientGrabs() {
        // The server answers a request for a keyboard that another client holds with a status, not
        // an error, so the reply has to be read. No reply counts as refused.
        auto* reply = xcb_grab_keyboard_reply(x->xcb(),
                                              xcb_grab_keyboard(x->xcb(), 0, x->root(), XCB_CURRENT_TIME,
                                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                              nullptr);
        const bool granted = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        if (granted) {
            xcb_ungrab_keyboard(x->xcb(), XCB_CURRENT_TIME);
            // An ungrab has no reply to wait for; without the flush it could stay in the output
            // buffer and the keyboard would remain taken.
            x->flush();
        }
        return granted;
    }

    std::vector<KeyPress> keys;
    int lost = 0;
    int shortcutPresses = 0;
};

// The switcher's shortcut: its first press takes the grab, as the switcher does when it opens.
std::int32_t shortcut(const HotKeyEvent*, void* data) {
    auto* test = static_cast<X11Grab*>(data);
    // The shortcut is pressed again while the grab is held; that press is counted but must not ask
    // for a second grab.
    if (++test->shortcutPresses == 1)
        test->grab();
    return 0;
}

TEST_F(X11Grab, TakenWhileTheShortcutIsHeldDeliversKeysInTheStoredCodeSpace) {
    bundle->hotKeys.installPressedHandler(shortcut, this);
    ASSERT_EQ(bundle->hotKeys.registerHotKey(tabKey, option, HotKeyID{0x516C4D72, 2}).status, 0);

    // Both keys are left down, so the grab is taken in the middle of the shortcut.
    ASSERT_EQ(run({"xdotool", "keydown", "alt", "keydown", "Tab"}), 0);
    ASSERT_TRUE(loop->runUntil([&] { return platform->keyboardGrab().held(); }, 2s));
    // The shortcut's own key goes up: the grab stays. Tab again with the modifier held is the shortcut
    // again, not a key for the grab.
    run({"xdotool", "keyup", "Tab"});
    // Alt is still down, so this is the second shortcut press and adds nothing to keys. With shift
    // as well, the next Tab no longer matches the shortcut and goes to the grab.
    run({"xdotool", "key", "Tab"});
    run({"xdotool", "key", "shift+Tab"});
    run({"xdotool", "key", "Escape"});
    // The release of alt is not delivered, but it shows in the next Tab, which comes with no
    // modifiers.
    run({"xdotool", "keyup", "alt"});
    run({"xdotool", "key", "Tab"});
    ASSERT_TRUE(loop->runUntil([&] { return keys.size() >= 3; }, 2s));
    barrier();
    const std::vector<KeyPress> expected{
        {tabKey, EventModifier::shift | EventModifier::option},
        {escapeKey, EventModifier::option},
        {tabKey, 0},
    };
    EXPECT_EQ(keys, expected) << "no releases, no modifier keys alone";
    EXPECT_EQ(shortcutPresses, 2);
    EXPECT_EQ(lost, 0);

    bundle->keyboardGrab->release();
    // A second release finds nothing held and must pass without reporting a loss.
    bundle->keyboardGrab->release();
    run({"xdotool", "key", "Escape"});
    barrier();
    EXPECT_EQ(keys.size(), 3u) << "nothing after the release";
    EXPECT_EQ(lost, 0) << "a release is no loss";
}

TEST_F(X11Grab, TakesTheCombinationsAnotherClientBindsWithTheTextOfTheirKeys) {
    // Another client binds control+alt+Left passively, as window managers do to switch workspaces.
    X11Connection& other = client.connection();
    auto* symbols = xcb_key_symbols_alloc(other.xcb());
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 0xFF51 /* Left */);
    ASSERT_TRUE(codes && codes[0]);
    const xcb_keycode_t left = codes[0];
    std::free(codes);
    xcb_key_symbols_free(symbols);
    // The checked form waits for the server's verdict, so the binding is in place before the hot
    // key is registered against it. 0x04 | 0x08 are the X state bits for control and Mod1.
    auto* error =
        xcb_request_check(other.xcb(), xcb_grab_key_checked(other.xcb(), 1, other.root(), 0x04 | 0x08, left,
                                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);

    constexpr std::uint32_t leftKey = 123, keyP = 35, control = 0x1000;
    EXPECT_EQ(bundle->hotKeys.registerHotKey(leftKey, control | option, HotKeyID{0x516C4D72, 1}).status,
              eventHotKeyExistsErr)
        << "a combination another client holds has a status of its own";

    // Passive bindings take effect only while the keyboard is not actively grabbed, so the grab
    // gets the combination although registering it as a hot key failed.
    grab();
    ASSERT_TRUE(loop->runUntil([&] { return platform->keyboardGrab().held(); }, 2s));
    run({"xdotool", "key", "ctrl+alt+Left"});
    run({"xdotool", "key", "ctrl+alt+p"});
    ASSERT_TRUE(loop->runUntil([&] { return keys.size() >= 2; }, 2s));
    barrier();
    const std::uint64_t held = EventModifier::control | EventModifier::option;
    // The text is that of the key itself: control and option do not turn the "p" into a control
    // character, and Left has none.
    const std::vector<KeyPress> expected{{leftKey, held, false, std::nullopt}, {keyP, held, false, "p"}};
    EXPECT_EQ(keys, expected);
    bool otherPressed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(other.xcb())) {
        // The top bit marks events sent by clients and is masked off before the type is compared.
        otherPressed = otherPressed || (event->response_type & 0x7F) == XCB_KEY_PRESS;
        std::free(event);
    }
    EXPECT_FALSE(otherPressed) << "the binding client never sees the press";
    bundle->keyboardGrab->release();
    xcb_ungrab_key(other.xcb(), left, other.root(), 0x04 | 0x08);
    other.flush();
}

TEST_F(X11Grab, AKeyboardHeldByAnotherClientIsAskedForAgainThenLost) {
    X11Connection& other = client.connection();
    // Unlike anotherClientGrabs, this keeps the keyboard when it is granted; the caller has to let
    // it go.
    auto grabFor = [&](X11Connection& c) {
        auto* reply = xcb_grab_keyboard_reply(c.xcb(),
                                              xcb_grab_keyboard(c.xcb(), 0, c.root(), XCB_CURRENT_TIME,
                                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                              nullptr);
        const bool granted = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        return granted;
    };
    for (bool releasedSoon : {true, false}) {
        SCOPED_TRACE(releasedSoon ? "released after 50 ms" : "held");
        // Our release of the round before may reach the server after this grab.
        ASSERT_TRUE(waitUntil([&] { return grabFor(other); }));
        // The release is posted on the same loop, so it cannot happen before runUntil below: the
        // grab starts out against a held keyboard in both rounds.
        if (releasedSoon)
            loop->postAfter(50ms, [&] {
                xcb_ungrab_keyboard(other.xcb(), XCB_CURRENT_TIME);
                other.flush();
            });
        lost = 0;
        const auto start = std::chrono::steady_clock::now();
        grab();
        EXPECT_EQ(lost, 0) << "never inside the call";
        // Either outcome ends the wait, so the time measured is the time to the grab or to the
        // loss.
        loop->runUntil([&] { return lost > 0 || platform->keyboardGrab().held(); }, 2s);
        const auto waited = std::chrono::steady_clock::now() - start;
        if (releasedSoon) {
            EXPECT_TRUE(platform->keyboardGrab().held());
            EXPECT_EQ(lost, 0);
            // The next round needs the keyboard free for the other client.
            bundle->keyboardGrab->release();
        } else {
            EXPECT_EQ(lost, 1);
            EXPECT_GE(waited, 190ms) << "asked again for a while";
            EXPECT_LT(waited, 1s);
            // Ten turns of the grab's retry timer: none of them reports the loss again.
            loop->runFor(100ms);
            EXPECT_EQ(lost, 1) << "once";
            xcb_ungrab_keyboard(other.xcb(), XCB_CURRENT_TIME);
            other.flush();
        }
    }
}

TEST_F(X11Grab, HeldForAWindowItWaitsForTheWindowToShowAndEndsTheMomentAnotherClientUnmapsIt) {
    // The window stands for the recorder's sheet; another client unmaps it, as `xdotool windowunmap`.
    X11Connection& owner = client.connection();
    const xcb_window_t window = xcb_generate_id(owner.xcb());
    xcb_create_window(owner.xcb(), XCB_COPY_FROM_PARENT, window, owner.root(), 100, 100, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The server handles one connection's requests in order, so the reply shows that those before
    // it are done. Requests on different connections have no such order, which matters when the
    // other client asks for the keyboard below.
    const auto roundTrip = [&owner] {
        std::free(xcb_get_input_focus_reply(owner.xcb(), xcb_get_input_focus(owner.xcb()), nullptr));
    };
    roundTrip();

    grab(window);
    // Longer than the whole retry period: a keyboard held by another client would be reported lost
    // by now, but a window that is not viewable must not use up that time.
    loop->runFor(X11KeyboardGrab::retryFor + 100ms);
    EXPECT_FALSE(platform->keyboardGrab().held());
    EXPECT_EQ(lost, 0) << "a window not shown yet is waited for";
    xcb_map_window(owner.xcb(), window);
    owner.flush();
    ASSERT_TRUE(loop->runUntil([&] { return platform->keyboardGrab().held(); }, 3s));
    EXPECT_FALSE(anotherClientGrabs());
    run({"xdotool", "key", "ctrl+alt+p"});
    ASSERT_TRUE(loop->runUntil([&] { return !keys.empty(); }, 2s));

    // The server itself ends a keyboard grab when its window stops being viewable. The loop does
    // not run between here and the rival's attempt, so the freedom cannot come from this program's
    // own release.
    xcb_unmap_window(owner.xcb(), window);
    roundTrip();
    EXPECT_TRUE(anotherClientGrabs()) << "free as the window went, before this program saw the unmap";
    ASSERT_TRUE(loop->runUntil([&] { return lost > 0; }, 2s));
    EXPECT_FALSE(platform->keyboardGrab().held());
    // The loss has ended the request for good, unlike the wait before the window was first shown.
    xcb_map_window(owner.xcb(), window);
    roundTrip();
    barrier();
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(platform->keyboardGrab().held()) << "not taken again when the window comes back";
    bundle->keyboardGrab->release();
    xcb_destroy_window(owner.xcb(), window);
    owner.flush();
}

TEST(X11GrabEnd, OnlyTheServersFocusChangesAfterTheGrabEndIt) {
    auto event = [](std::uint8_t mode, std::uint8_t detail, std::uint16_t sequence) {
        xcb_focus_out_event_t e{};
        e.mode = mode;
        e.detail = detail;
        e.sequence = sequence;
        return e;
    };
    // Measured against a grab made at sequence 100: an event at 100 or 103 can end it, one at 99
    // belongs to what came before. Sequences are 16 bits wide and wrap, so 2 is 18 steps after
    // 0xFFF0 and still counts as later.
    const struct {
        const char* what;
        xcb_focus_out_event_t event;
        bool sent;
        bool ends;
    } cases[] = {
        {"our grab broken", event(XCB_NOTIFY_MODE_UNGRAB, XCB_NOTIFY_DETAIL_INFERIOR, 100), false, true},
        {"another grab", event(XCB_NOTIFY_MODE_GRAB, XCB_NOTIFY_DETAIL_ANCESTOR, 103), false, true},
        {"after the sequence wrapped", event(XCB_NOTIFY_MODE_UNGRAB, XCB_NOTIFY_DETAIL_INFERIOR, 2), false,
         true},
        {"the end of the grab before ours", event(XCB_NOTIFY_MODE_UNGRAB, XCB_NOTIFY_DETAIL_INFERIOR, 99),
         false, false},
        {"sent by a client", event(XCB_NOTIFY_MODE_UNGRAB, XCB_NOTIFY_DETAIL_INFERIOR, 100), true, false},
        {"an ordinary focus change", event(XCB_NOTIFY_MODE_NORMAL, XCB_NOTIFY_DETAIL_INFERIOR, 100), false,
         false},
        {"focus leaving none for our grab", event(XCB_NOTIFY_MODE_GRAB, XCB_NOTIFY_DETAIL_NONE, 100), false,
         false},
        {"focus leaving the pointer root", event(XCB_NOTIFY_MODE_GRAB, XCB_NOTIFY_DETAIL_POINTER_ROOT, 100),
         false, false},
    };
    for (const auto& c : cases) {
        // The wrapped case is found by its text, so a change to that text must be made here too;
        // against 100, its sequence 2 would count as earlier and the case would fail.
        const std::uint16_t grabSequence =
            std::string_view(c.what) == "after the sequence wrapped" ? 0xFFF0 : 100;
        EXPECT_EQ(X11KeyboardGrab::endsGrab(c.event, c.sent, grabSequence), c.ends) << c.what;
    }
}

} // namespace
} // namespace quillmar
