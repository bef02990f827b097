// The change stream that the event connection makes of a real manager's events.

#include "X11EventConnectionSession.hpp"

#include "platform/x11/X11Requests.hpp"
#include "platform/x11/X11RootState.hpp"
#include "platform/x11/X11WindowInfo.hpp"

#include <unistd.h>

namespace quillmar {
namespace {

using namespace x11test;

class X11Events : public EventConnectionTest {
protected:
    void SetUp() override {
        EventConnectionTest::SetUp();
        if (HasFatalFailure())
            return;
        heard = events->onChange.own([this](const X11Change& change) { changes.push_back(change); });
    }

    bool pumpUntil(const std::function<bool()>& predicate, int milliseconds = 2000) {
        return pump(*events, predicate, milliseconds);
    }

    // Every change the server and the manager made before now has been read.
    void settled() { settle(*events, {x.get(), &client.connection()}); }

    // The kinds reported for one window since the last call.
    std::vector<X11ChangeKind> takeKinds(xcb_window_t window) {
        std::vector<X11ChangeKind> kinds;
        for (const X11Change& c : changes)
            if (c.window == window)
                kinds.push_back(c.kind);
        changes.clear();
        return kinds;
    }

    bool reported(xcb_window_t window, X11ChangeKind kind) {
        for (const X11Change& c : changes)
            if (c.window == window && c.kind == kind)
                return true;
        return false;
    }

    std::vector<X11Change> changes;
    Subscription heard;
};

using Kind = X11ChangeKind;

TEST_F(X11Events, ReportsEachRealChangeOnce) {
    xcb_window_t w = client.create(window("Watched", 100, 100, 400, 300));
    ASSERT_NE(w, XCB_NONE);
    ASSERT_TRUE(pumpUntil([&] { return reported(w, Kind::windowCreated); }));
    ASSERT_EQ(changes.front().pid, getpid());
    settled();
    takeKinds(w);

    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<Kind> expected;
    };
    const std::vector<Step> steps = {
        // fluxbox grows the client by its title bar when asked to move it only; the backend's own moves
        // name the size.
        {"move only",
         [&] {
             placeFrame(*x, w, Point{300, 250}, std::nullopt);
         },
         windowManager() == "fluxbox" ? std::vector<Kind>{Kind::moved, Kind::resized}
                                      : std::vector<Kind>{Kind::moved}},
        {"resize only",
         [&] {
             placeFrame(*x, w, std::nullopt, Size{500, 350});
         },
         {Kind::resized}},
        {"a placement already at target",
         [&] {
             placeFrame(*x, w, Point{300, 250}, Size{500, 350});
         },
         {}},
        {"retitle", [&] { client.retitle(w, "Renamed"); }, {Kind::titleChanged}},
        {"minimize", [&] { requestMinimize(*x, w); }, {Kind::miniaturized}},
        {"unminimize", [&] { requestUnminimize(*x, w); }, {Kind::deminiaturized}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        if (step.expected.empty()) {
            settled();
        } else {
            ASSERT_TRUE(pumpUntil([&] { return reported(w, step.expected.back()); }));
            // Late duplicates would show up here.
            settled();
        }
        EXPECT_EQ(takeKinds(w), step.expected);
    }
    EXPECT_EQ(readWindow(*x, w, X11Fields::geometry)->frame(), Rect(300, 250, 500, 350));

    client.destroy(w);
    ASSERT_TRUE(pumpUntil([&] { return reported(w, Kind::windowDestroyed); }));
    EXPECT_EQ(takeKinds(w), std::vector<Kind>{Kind::windowDestroyed});
}

TEST_F(X11Events, ReportsTheNewActiveWindowWithItsOwner) {
    xcb_window_t a = client.create(window("First"));
    xcb_window_t b = client.create(window("Second"));
    ASSERT_NE(b, XCB_NONE);
    // The manager is done with the new windows' focus before watching.
    settled();
    requestActivate(*x, a, XCB_NONE, std::nullopt, XCB_CURRENT_TIME);
    ASSERT_TRUE(pumpUntil([&] { return reported(a, Kind::activeWindowChanged); }));
    settled();
    ASSERT_EQ(readRootState(*x).active, a);
    changes.clear();

    requestActivate(*x, b, a, std::nullopt, XCB_CURRENT_TIME);
    ASSERT_TRUE(pumpUntil([&] { return reported(b, Kind::activeWindowChanged); }));
    settled();
    std::vector<xcb_window_t> focused;
    for (const X11Change& c : changes)
        if (c.kind == Kind::activeWindowChanged) {
            focused.push_back(c.window);
            EXPECT_EQ(c.pid, getpid());
        }
    EXPECT_EQ(focused, std::vector<xcb_window_t>{b})
        << "the manager's pass through no window is not a change";
}

TEST_F(X11Events, AMoveByTheManagerAloneIsSeenOnTheFrame) {
    // An interactive move configures only the frame until the button is released; a restack or a
    // manager-side move must still be noticed without a client configure event.
    xcb_window_t w = client.create(window("Dragged", 100, 100, 300, 200));
    ASSERT_NE(w, XCB_NONE);
    pumpUntil([&] { return reported(w, Kind::windowCreated); });
    changes.clear();
    // The manager has handled each step of the drag before the next one comes.
    ASSERT_EQ(run({"xdotool", "mousemove", "200", "108"}), 0);
    settleWithManager({x.get()});
    run({"xdotool", "mousedown", "1"});
    settleWithManager({x.get()});
    for (int i = 0; i < 5; ++i) {
        run({"xdotool", "mousemove_relative", "--", "20", "10"});
        settleWithManager({x.get()});
    }
    EXPECT_TRUE(pumpUntil([&] { return reported(w, Kind::moved); }));
    run({"xdotool", "mouseup", "1"});
    settled();
}

TEST_F(X11Events, AListedIdThatNamedNoWindowIsAdoptedOnceAWindowTakesIt) {
    // The server hands the ids of a client that left to the next one: learn the id first.
    xcb_window_t id = XCB_NONE;
    {
        ChildClient first("Id Giver");
        ASSERT_TRUE(waitUntil([&] { return clientsTitled(*x, "Id Giver").size() == 1; }));
        id = clientsTitled(*x, "Id Giver").front();
        ASSERT_TRUE(pumpUntil([&] { return reported(id, Kind::windowCreated); }));
    }
    ASSERT_TRUE(pumpUntil([&] { return reported(id, Kind::windowDestroyed); }));
    ASSERT_TRUE(waitUntil([&] { return clientsTitled(*x, "Id Giver").empty(); }));
    changes.clear();

    // A manager slow to drop a dead window lists its id while no window has it.
    xcb_change_property(x->xcb(), XCB_PROP_MODE_APPEND, x->root(), x->ewmh()._NET_CLIENT_LIST,
                        XCB_ATOM_WINDOW, 32, 1, &id);
    x->flush();
    ASSERT_TRUE(pumpUntil([&] { return events->vanished().contains(id); }));

    // The manager's next list names the id again, now for the new window.
    ChildClient second("Id Taker");
    ASSERT_TRUE(waitUntil([&] { return clientsTitled(*x, "Id Taker").size() == 1; }));
    ASSERT_EQ(clientsTitled(*x, "Id Taker").front(), id) << "the server did not reuse the id";
    ASSERT_TRUE(pumpUntil([&] { return reported(id, Kind::windowCreated); }));
    for (const X11Change& c : changes) {
        if (c.window == id && c.kind == Kind::windowCreated) {
            EXPECT_EQ(c.pid, second.pid());
        }
    }
}

} // namespace
} // namespace quillmar
