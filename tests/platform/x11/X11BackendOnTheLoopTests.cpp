// The backend as the program runs it, on the Qt loop: what a discovery costs on the wire, waits that
// must not hold the loop, events that must not be stranded, and other clients that misbehave.

#include "X11Discovery.hpp"
#include "X11LoopFixture.hpp"
#include "X11ProtocolCount.hpp"

#include "platform/AXNames.hpp"
#include "platform/MemoryUserDefaults.hpp"
#include "platform/WindowList.hpp"
#include "platform/x11/X11Platform.hpp"
#include "platform/x11/X11RootState.hpp"
#include "platform/x11/X11WindowInfo.hpp"

#include <pthread.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <thread>

namespace quillmar {
namespace {

using namespace x11test;
using namespace std::chrono_literals;

class X11OnTheLoop : public LoopTest {
protected:
    // Notifications an observer of `pid` receives, by element.
    struct Heard {
        std::vector<std::pair<AXElement, std::string>> notifications;
        bool has(AXElement element, std::string_view name) const {
            for (const auto& [e, n] : notifications)
                if (e == element && n == name)
                    return true;
            return false;
        }
    };

    std::unique_ptr<AXObserver> observe(std::int32_t pid, Heard& heard) {
        AXError error = AXError::failure;
        auto observer = bundle->accessibility.createObserver(
            pid, [&heard](AXElement e, std::string_view n) { heard.notifications.emplace_back(e, n); },
            error);
        if (observer) {
            observer->addNotification(bundle->accessibility.application(pid), AXName::windowCreated);
            observer->attach();
        }
        return observer;
    }

    void watchWindow(AXObserver& observer, AXElement window) {
        for (auto notification : {AXName::elementDestroyed, AXName::moved, AXName::titleChanged})
            observer.addNotification(window, notification);
    }

    Rect frameOf(xcb_window_t w) {
        auto info = readWindow(*x, w, X11Fields::geometry);
        return info ? info->frame() : Rect::null();
    }
};

TEST_F(X11OnTheLoop, ADiscoveryCostsTheSameRoundTripsForFiveWindowsAsForFifty) {
    AccessibilityService service(*bundle);
    auto costOfDiscovery = [&](std::size_t windows) {
        while (clientsTitled(*x, "Counted").size() < windows)
            client.create(window("Counted", 50, 50, 200, 150));
        // The first pass after the windows appeared learns the manager; then the clients' late events are
        // all in, and the next discovery starts from nothing kept: the full cost.
        discoverOnLoop(*loop, *bundle, service);
        barrier();
        platform->desktop().events().memory().clear();
        countProtocol(platform->desktop().requests().xcb());
        auto found = discoverOnLoop(*loop, *bundle, service);
        EXPECT_TRUE(found && found->size() == windows);
        return protocolCount(platform->desktop().requests().xcb());
    };
    const ProtocolCount five = costOfDiscovery(5);
    const ProtocolCount fifty = costOfDiscovery(50);
    EXPECT_EQ(fifty.roundTrips, five.roundTrips);
    EXPECT_LE(five.roundTrips, 2u) << "the root with the monitors, then every client in one batch";
    EXPECT_GT(fifty.requests, five.requests);
}

TEST_F(X11OnTheLoop, ADiscoveryReadsAgainOnlyWhatTheServerSaidChanged) {
    AccessibilityService service(*bundle);
    std::vector<xcb_window_t> windows;
    for (int i = 0; i < 12; ++i)
        windows.push_back(client.create(window("Kept", 60 + 20 * i, 60, 300, 200)));
    ASSERT_EQ(std::count(windows.begin(), windows.end(), XCB_NONE), 0);
    discoverOnLoop(*loop, *bundle, service);
    barrier();
    discoverOnLoop(*loop, *bundle, service);
    auto titled = [](const std::vector<ManagedWindow>& found, const std::string& title) {
        return std::any_of(found.begin(), found.end(),
                           [&](const ManagedWindow& w) { return w.title == title; });
    };

    struct Case {
        const char* name;
        std::function<void()> change;
        std::string title;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, "Kept"},
        {"one window retitled", [&] { client.retitle(windows[3], "Renamed"); }, "Renamed"},
        {"one window moved by another client",
         [&] {
             placeFrame(client.connection(), windows[5], Point{700, 500}, std::nullopt);
         },
         "Kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        barrier();
        countProtocol(platform->desktop().requests().xcb());
        auto found = discoverOnLoop(*loop, *bundle, service);
        const ProtocolCount cost = protocolCount(platform->desktop().requests().xcb());
        ASSERT_TRUE(found);
        EXPECT_EQ(found->size(), windows.size());
        EXPECT_TRUE(titled(*found, c.title)) << "what the server has now";
        EXPECT_LE(cost.roundTrips, 1u);
        EXPECT_LE(cost.requests, 3u) << "at most the changed window's geometry, not every window";
    }
    auto found = discoverOnLoop(*loop, *bundle, service);
    ASSERT_TRUE(found);
    const Rect moved = frameOf(windows[5]);
    EXPECT_EQ(moved.origin, (Point{700, 500}));
    bool seen = false;
    for (const ManagedWindow& w : *found)
        seen |= w.frame == moved;
    EXPECT_TRUE(seen) << "the moved window's frame as the server has it";
}

// A click raises a window under every manager, which not every manager's own stacking list tells
// (fluxbox never updates it, icewm not after a click). What the user sees comes first: in the window
// list, under a point and among the application's windows, also when the stacking was read before the
// click and kept.
TEST_F(X11OnTheLoop, WhatAClickRaisesComesFirst) {
    const xcb_window_t lower = client.create(window("Clicked", 100, 100, 400, 300));
    const xcb_window_t upper = client.create(window("Covering", 300, 200, 400, 300));
    ASSERT_NE(upper, XCB_NONE);
    // Framing them is over: what the click does is all that happens after the first read.
    barrier();
    Accessibility& ax = bundle->accessibility;
    const auto listed = [&] {
        std::vector<xcb_window_t> numbers;
        if (auto list = bundle->windowList.copyWindowInfo(WindowListOption::onScreenOnly |
                                                          WindowListOption::excludeDesktopElements))
            for (const WindowListEntry& entry : *list)
                numbers.push_back(static_cast<xcb_window_t>(entry.number.value_or(0)));
        return numbers;
    };
    const auto underOverlap = [&] {
        AXElement hit;
        ax.elementAtPosition(ax.systemWide(), 350, 250, hit);
        return hit;
    };
    const auto firstOfApplication = [&] {
        AXValue value;
        ax.copyAttributeValue(ax.application(getpid()), AXName::windows, value);
        auto windows = valueAs<std::vector<AXElement>>(value);
        return windows && !windows->empty() ? windows->front() : AXElement();
    };
    ASSERT_TRUE(loop->runUntil([&] { return listed() == std::vector<xcb_window_t>{upper, lower}; }, 2s));
    EXPECT_EQ(underOverlap(), platform->desktop().windowElement(upper));
    EXPECT_EQ(firstOfApplication(), platform->desktop().windowElement(upper));

    ASSERT_EQ(run({"xdotool", "mousemove", "150", "150", "click", "1"}), 0);
    EXPECT_TRUE(loop->runUntil([&] { return listed() == std::vector<xcb_window_t>{lower, upper}; }, 2s));
    EXPECT_EQ(underOverlap(), platform->desktop().windowElement(lower));
    EXPECT_EQ(firstOfApplication(), platform->desktop().windowElement(lower));
}

TEST_F(X11OnTheLoop, AWindowsChangeCountMovesWithWhatTheServerReportsOfIt) {
    AccessibilityService service(*bundle);
    std::vector<xcb_window_t> windows;
    for (int i = 0; i < 3; ++i)
        windows.push_back(client.create(window("Counted", 60 + 40 * i, 60, 300, 200)));
    ASSERT_EQ(std::count(windows.begin(), windows.end(), XCB_NONE), 0);
    // Followed from the pass that adopted them on.
    discoverOnLoop(*loop, *bundle, service);
    barrier();
    auto countOf = [&](xcb_window_t w) -> std::optional<std::uint64_t> {
        std::uint64_t count = 0;
        if (bundle->accessibility.changeCount(platform->desktop().windowElement(w), count) !=
            AXError::success)
            return std::nullopt;
        return count;
    };

    struct Case {
        const char* name;
        std::function<void()> change;
        std::array<bool, 3> moves;
    };
    const Case cases[] = {
        {"nothing", [] {}, {false, false, false}},
        {"retitled", [&] { client.retitle(windows[0], "Renamed"); }, {true, false, false}},
        {"moved by another client",
         [&] {
             placeFrame(client.connection(), windows[1], Point{500, 400}, std::nullopt);
         },
         {false, true, false}},
        {"a property nothing reads",
         [&] { client.setProperty(windows[2], "QUILLMAR_TEST_NOTE", "STRING", 8, "note", 4); },
         {false, false, false}},
        {"another window opened: the root's lists changed",
         [&] { client.create(window("Other", 400, 300, 200, 150)); },
         {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::uint64_t, 3> before{};
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const auto count = countOf(windows[i]);
            ASSERT_TRUE(count) << "a followed window tells";
            before[i] = *count;
        }
        c.change();
        barrier();
        for (std::size_t i = 0; i < windows.size(); ++i)
            EXPECT_EQ(countOf(windows[i]) != before[i], c.moves[i]) << "window " << i;
    }

    client.destroy(windows[0]);
    barrier();
    EXPECT_FALSE(countOf(windows[0])) << "a window nobody follows cannot tell";
}

TEST_F(X11OnTheLoop, EventsWaitingWhenAPassBeginsMarkOnlyTheirWindowsAndAreDeliveredAfterIt) {
    std::vector<xcb_window_t> windows;
    for (int i = 0; i < 3; ++i)
        windows.push_back(client.create(window("Waiting", 60 + 40 * i, 60, 300, 200)));
    ASSERT_EQ(std::count(windows.begin(), windows.end(), XCB_NONE), 0);
    Heard heard;
    auto observer = observe(getpid(), heard);
    const AXElement retitled = platform->desktop().windowElement(windows[0]);
    watchWindow(*observer, retitled);
    barrier();
    auto counts = [&] {
        std::array<std::optional<std::uint64_t>, 3> found;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            std::uint64_t count = 0;
            if (bundle->accessibility.changeCount(platform->desktop().windowElement(windows[i]), count) ==
                AXError::success)
                found[i] = count;
        }
        return found;
    };
    const auto before = counts();
    runPosted();
    heard.notifications.clear();

    client.retitle(windows[0], "Renamed");
    // The event reaches the backend's connection but the loop does not run.
    settleWithManager({x.get(), &client.connection(), &platform->desktop().requests(),
                       &platform->desktop().events().connection()});
    const auto after = counts();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        ASSERT_TRUE(before[i] && after[i]) << "window " << i;
        EXPECT_EQ(*after[i] != *before[i], i == 0) << "window " << i;
    }
    EXPECT_TRUE(heard.notifications.empty()) << "nothing is delivered inside a read";
    EXPECT_TRUE(loop->runUntil([&] { return heard.has(retitled, AXName::titleChanged); }, 2s));
}

TEST_F(X11OnTheLoop, EitherConnectionClosedByTheServerIsReportedOnce) {
    for (const bool events : {true, false}) {
        SCOPED_TRACE(events ? "event connection" : "request connection");
        if (!bundle) {
            std::string error;
            platform = X11Platform::open(nullptr, log, error);
            ASSERT_TRUE(platform) << error;
            bundle = std::make_unique<Platform>(platform->bundle(*loop, *loop, parts.supplied()));
        }
        std::vector<std::string> reasons;
        const Subscription lost = platform->desktop().onConnectionLost.own(
            [&](const std::string& reason) { reasons.push_back(reason); });
        X11Connection& victim =
            events ? platform->desktop().events().connection() : platform->desktop().requests();
        // A resource of the connection names it, as xkill does.
        const xcb_window_t resource = victim.ownWindow();
        std::free(xcb_get_input_focus_reply(victim.xcb(), xcb_get_input_focus(victim.xcb()), nullptr));
        xcb_kill_client(x->xcb(), resource);
        x->flush();
        EXPECT_TRUE(loop->runUntil([&] { return !reasons.empty(); }, 2s)) << "never deaf";
        runPosted();
        ASSERT_EQ(reasons.size(), 1u);
        EXPECT_NE(reasons.front().find(events ? "event connection" : "request connection"),
                  std::string::npos);
        bundle.reset();
        platform.reset();
    }
}

TEST_F(X11OnTheLoop, ARetitleJustBeforeAShortcutIsRegisteredIsDeliveredAtOnce) {
    xcb_window_t w = client.create(window("Before"));
    ASSERT_NE(w, XCB_NONE);
    Heard heard;
    auto observer = observe(getpid(), heard);
    const AXElement element = platform->desktop().windowElement(w);
    watchWindow(*observer, element);
    barrier();

    client.retitle(w, "After");
    // The server has the new title before the grab is asked for, so the grab's answer brings the event.
    std::free(xcb_get_input_focus_reply(client.connection().xcb(),
                                        xcb_get_input_focus(client.connection().xcb()), nullptr));
    ASSERT_EQ(bundle->hotKeys.registerHotKey(0x23 /* p */, 0x1000 | 0x800, HotKeyID{0x516C4D72, 1}).status,
              0);
    EXPECT_TRUE(loop->runUntil([&] { return heard.has(element, AXName::titleChanged); }, 500ms));
}

TEST_F(X11OnTheLoop, PlacingAMaximizedWindowLetsATimerFireOnTime) {
    struct Case {
        const char* name;
        bool undecorated;
    };
    for (const Case& c : {Case{"borders change when released", false}, Case{"borders stay the same", true}}) {
        SCOPED_TRACE(c.name);
        WindowOptions options = window(c.name);
        options.undecorated = c.undecorated;
        xcb_window_t w = client.create(options);
        ASSERT_NE(w, XCB_NONE);
        client.setState(w, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
        // icewm lays a maximized window's borders beyond the screen's edges.
        ASSERT_TRUE(waitUntil([&] {
            const Rect frame = frameOf(w);
            return frame.minX() <= 0 && frame.minY() <= 0 && frame.maxX() >= 1920 && frame.maxY() >= 1080;
        }));
        barrier();

        const AXElement element = platform->desktop().windowElement(w);
        const Rect target(100, 100, 400, 300);
        const TimePoint start = loop->now();
        std::optional<TimePoint> fired;
        loop->postAfter(10ms, [&] { fired = loop->now(); });
        EXPECT_EQ(bundle->accessibility.setAttributeValue(element, AXName::position, target.origin),
                  AXError::success);
        EXPECT_EQ(bundle->accessibility.setAttributeValue(element, AXName::size, target.size),
                  AXError::success);
        EXPECT_LT(loop->now() - start, 20ms) << "the writes wait for nobody";
        EXPECT_TRUE(loop->runUntil([&] { return frameOf(w) == target && fired; }, 2s))
            << "released, then placed";
        ASSERT_TRUE(fired);
        EXPECT_LT(*fired - start, 60ms);
        client.destroy(w);
    }
}

TEST_F(X11OnTheLoop, AClientFloodingTheClientListDoesNotHoldATimer) {
    xcb_window_t real = client.create(window("Real"));
    ASSERT_NE(real, XCB_NONE);
    barrier();
    std::atomic<bool> stop = false;
    // What a held timer means is the loop working on after it was due: the loop thread's CPU time from
    // the timer's due time to its run, read by the flood at the due time. Unlike the wall-clock time,
    // a loaded machine that leaves this thread waiting for a processor does not count.
    clockid_t loopCpu{};
    ASSERT_EQ(pthread_getcpuclockid(pthread_self(), &loopCpu), 0);
    const auto cpuTime = [](clockid_t clock) {
        timespec t{};
        clock_gettime(clock, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    };
    const TimePoint due = loop->now() + 1s;
    std::atomic<std::chrono::nanoseconds> cpuWhenDue = std::chrono::nanoseconds::max();
    // Two lists of 2,000 made-up ids, in turns, as fast as the server takes them.
    std::thread flood([&] {
        auto c = connect();
        std::vector<std::uint32_t> ids[2];
        for (std::uint32_t i = 0; i < 2000; ++i) {
            ids[0].push_back(0x7A000000 + 2 * i);
            ids[1].push_back(0x7B000001 + 2 * i);
        }
        for (int turn = 0; !stop; ++turn) {
            const auto& list = ids[turn % 2];
            xcb_change_property(c->xcb(), XCB_PROP_MODE_REPLACE, c->root(), c->ewmh()._NET_CLIENT_LIST,
                                XCB_ATOM_WINDOW, 32, static_cast<std::uint32_t>(list.size()), list.data());
            std::free(xcb_get_input_focus_reply(c->xcb(), xcb_get_input_focus(c->xcb()), nullptr));
            if (cpuWhenDue.load() == std::chrono::nanoseconds::max() && Clock::now() >= due)
                cpuWhenDue = cpuTime(loopCpu);
        }
    });
    std::optional<std::chrono::nanoseconds> cpuWhenFired;
    loop->postAfter(due - loop->now(), [&] { cpuWhenFired = cpuTime(CLOCK_THREAD_CPUTIME_ID); });
    // Bounds only a failure: a loop that never runs the timer.
    loop->runUntil([&] { return cpuWhenFired.has_value(); }, 20s);
    stop = true;
    flood.join();
    ASSERT_TRUE(cpuWhenFired) << "the loop stalled";
    ASSERT_NE(cpuWhenDue.load(), std::chrono::nanoseconds::max());
    EXPECT_LT(*cpuWhenFired - cpuWhenDue.load(), 250ms) << "the loop worked on past the timer";

    // The manager writes its own list again when it next manages a window.
    Heard heard;
    auto observer = observe(getpid(), heard);
    xcb_window_t after = client.create(window("After The Flood"));
    ASSERT_NE(after, XCB_NONE);
    EXPECT_TRUE(loop->runUntil(
        [&] { return heard.has(platform->desktop().windowElement(after), AXName::windowCreated); }, 2s));
    client.destroy(real);
}

TEST_F(X11OnTheLoop, AWindowIdReusedByAnotherProcessBelongsToIt) {
    // The server hands the resources of a client that left to the next one that connects: the first
    // window of the next process gets the same id.
    auto first = std::make_unique<ChildClient>("Process A");
    ASSERT_TRUE(waitUntil([&] { return clientsTitled(*x, "Process A").size() == 1; }));
    const xcb_window_t id = clientsTitled(*x, "Process A").front();
    const pid_t pidA = first->pid();
    Heard heardA;
    auto observerA = observe(pidA, heardA);
    const AXElement elementA = platform->desktop().windowElement(id);
    watchWindow(*observerA, elementA);
    barrier();

    // Both happen while the loop does not run: the events wait together.
    first.reset();
    ASSERT_TRUE(waitUntil([&] { return clientsTitled(*x, "Process A").empty(); }));
    ChildClient second("Process B");
    ASSERT_TRUE(waitUntil([&] { return clientsTitled(*x, "Process B").size() == 1; }));
    ASSERT_EQ(clientsTitled(*x, "Process B").front(), id) << "the server did not reuse the id";
    Heard heardB;
    auto observerB = observe(second.pid(), heardB);

    ASSERT_TRUE(loop->runUntil([&] { return !heardB.notifications.empty(); }, 2s));
    EXPECT_TRUE(heardA.has(elementA, AXName::elementDestroyed));
    const AXElement elementB = heardB.notifications.front().first;
    EXPECT_EQ(heardB.notifications.front().second, std::string(AXName::windowCreated));
    EXPECT_NE(elementB, elementA) << "a new window, a new element";
    watchWindow(*observerB, elementB);
    heardA.notifications.clear();
    client.retitle(id, "Renamed B");
    EXPECT_TRUE(loop->runUntil([&] { return heardB.has(elementB, AXName::titleChanged); }, 2s));
    EXPECT_TRUE(heardA.notifications.empty());
    std::int32_t owner = 0;
    EXPECT_EQ(bundle->accessibility.pid(elementB, owner), AXError::success);
    EXPECT_EQ(owner, second.pid());
}

TEST_F(X11OnTheLoop, AnApplicationsElementEndsWithItsProcess) {
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    X11Desktop& desktop = platform->desktop();
    const AXElement old = desktop.applicationElement(ended);
    ASSERT_EQ(desktop.resolve(old).kind, X11Desktop::Target::Kind::application);
    const AXElement ours = desktop.applicationElement(getpid());
    EXPECT_EQ(desktop.resolve(old).kind, X11Desktop::Target::Kind::none);
    EXPECT_EQ(desktop.resolve(ours).kind, X11Desktop::Target::Kind::application);
}

TEST_F(X11OnTheLoop, NonsenseFromOtherClientsIsIgnored) {
    xcb_window_t w = client.create(window("Hostile", 200, 150, 400, 300));
    ASSERT_NE(w, XCB_NONE);
    const Rect clientRect = readWindow(*x, w, X11Fields::geometry)->client;
    // Written after the manager's own: -1 and 2^31 read as huge unsigned numbers.
    const std::uint32_t extents[4] = {0xFFFFFFFF, 0x80000000, 20, 5};
    client.setProperty(w, "_NET_FRAME_EXTENTS", "CARDINAL", 32, extents, 4);
    // Cut by the read limit (16 KiB) inside its last character, and a byte that starts nothing.
    std::string longTitle(16383, 'a');
    longTitle += "\xC3\xA9";
    client.setProperty(w, "_NET_WM_NAME", "UTF8_STRING", 8, longTitle.data(),
                       static_cast<std::uint32_t>(longTitle.size()));
    WindowOptions dock = bottomDock("Greedy Dock", 0, 1050, 1920, 30);
    dock.strutBottom = -1;
    ASSERT_NE(client.create(dock), XCB_NONE);
    barrier();

    const AXElement element = platform->desktop().windowElement(w);
    AXValue position, size, title;
    ASSERT_EQ(bundle->accessibility.copyAttributeValue(element, AXName::position, position),
              AXError::success);
    ASSERT_EQ(bundle->accessibility.copyAttributeValue(element, AXName::size, size), AXError::success);
    EXPECT_EQ(Rect(*valueAs<Point>(position), *valueAs<Size>(size)), clientRect)
        << "no borders rather than 4e9";
    ASSERT_EQ(bundle->accessibility.copyAttributeValue(element, AXName::title, title), AXError::success);
    EXPECT_EQ(valueAs<std::string>(title), std::string(16383, 'a')) << "cut on a character boundary";

    const std::string invalid = "ok\xFF\xC3(";
    client.setProperty(w, "_NET_WM_NAME", "UTF8_STRING", 8, invalid.data(),
                       static_cast<std::uint32_t>(invalid.size()));
    ASSERT_TRUE(loop->runUntil(
        [&] {
            return bundle->accessibility.copyAttributeValue(element, AXName::title, title) ==
                       AXError::success &&
                   valueAs<std::string>(title) != std::string(16383, 'a');
        },
        2s));
    EXPECT_EQ(valueAs<std::string>(title), "ok\xEF\xBF\xBD\xEF\xBF\xBD(");

    const auto screens = bundle->screens.screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens.front().visibleFrame, screens.front().frame)
        << "a strut wider than the screen is ignored";
}

TEST_F(X11OnTheLoop, TheWritesOfOneTurnGoOutAsOneRequestBeforeAnythingIsReadOfTheWindow) {
    // Client messages to the root reach every client that listens there, not only the manager.
    std::string error;
    auto listener = X11Connection::open(nullptr, error);
    ASSERT_TRUE(listener) << error;
    const std::uint32_t substructure = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(listener->xcb(), listener->root(), XCB_CW_EVENT_MASK, &substructure);
    // The move-resize requests for `w` sent so far, as (flags, x, y, width, height).
    auto requestsFor = [&](xcb_window_t w) {
        xcb_connection_t* c = listener->xcb();
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        std::vector<std::array<std::uint32_t, 5>> seen;
        while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c)) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE && message->window == w &&
                message->type == listener->ewmh()._NET_MOVERESIZE_WINDOW) {
                const auto& d = message->data.data32;
                seen.push_back({d[0] >> 8 & 0xF, d[1], d[2], d[3], d[4]});
            }
            std::free(event);
        }
        return seen;
    };
    constexpr std::uint32_t everything = 0xF;
    struct Case {
        const char* name;
        Rect target;
    };
    // From 400x300 at (100, 100): smaller and elsewhere (a shrink first, then the move and the size),
    // and larger.
    for (const Case& c : {Case{"shrink, move, size", Rect(600, 400, 200, 150)},
                          Case{"move, size", Rect(300, 200, 640, 480)}}) {
        SCOPED_TRACE(c.name);
        xcb_window_t w = client.create(window(c.name));
        ASSERT_NE(w, XCB_NONE);
        barrier();
        requestsFor(w);
        const AXElement element = platform->desktop().windowElement(w);
        Accessibility& ax = bundle->accessibility;
        if (c.target.size.width < 400)
            ax.setAttributeValue(element, AXName::size, Size{200, 150});
        ax.setAttributeValue(element, AXName::position, c.target.origin);
        ax.setAttributeValue(element, AXName::size, c.target.size);
        EXPECT_TRUE(requestsFor(w).empty()) << "held until the turn ends";
        ASSERT_TRUE(loop->runUntil([&] { return frameOf(w) == c.target; }, 2s));
        const auto sent = requestsFor(w);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent.front()[0], everything) << "origin and size together";
        client.destroy(w);
    }

    xcb_window_t w = client.create(window("Read Back"));
    ASSERT_NE(w, XCB_NONE);
    barrier();
    requestsFor(w);
    const AXElement element = platform->desktop().windowElement(w);
    bundle->accessibility.setAttributeValue(element, AXName::position, Point{500, 300});
    AXValue position;
    ASSERT_EQ(bundle->accessibility.copyAttributeValue(element, AXName::position, position),
              AXError::success);
    EXPECT_EQ(requestsFor(w).size(), 1u) << "sent before the read";
    ASSERT_TRUE(loop->runUntil([&] { return frameOf(w).origin == Point{500, 300}; }, 2s));
    EXPECT_TRUE(requestsFor(w).empty()) << "and not again";
}

// The windows that hold `w` below the root, its parent first and its frame last.
std::vector<xcb_window_t> holdersOf(X11Connection& x, xcb_window_t w) {
    std::vector<xcb_window_t> holders;
    for (xcb_window_t current = w;;) {
        XReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(x.xcb(), xcb_query_tree(x.xcb(), current), nullptr));
        if (!tree || tree->parent == x.root() || tree->parent == XCB_NONE)
            return holders;
        holders.push_back(current = tree->parent);
    }
}

// Every window that holds a client below the root is followed: icewm keeps each client in a container
// inside its frame, and any client may put a frame into a window of its own. When one of them moves or
// is unmapped, the client moves or hides on the screen without an event of its own; what the backend
// answers of it is still what the server has.
TEST_F(X11OnTheLoop, AWindowHoldingAClientIsFollowedLikeTheClient) {
    xcb_window_t w = client.create(window("Held", 200, 150, 400, 300));
    ASSERT_NE(w, XCB_NONE);
    barrier();
    const AXElement element = platform->desktop().windowElement(w);
    Accessibility& ax = bundle->accessibility;
    auto answered = [&] {
        AXValue position, size;
        if (ax.copyAttributeValue(element, AXName::position, position) != AXError::success ||
            ax.copyAttributeValue(element, AXName::size, size) != AXError::success)
            return Rect::null();
        return Rect(*valueAs<Point>(position), *valueAs<Size>(size));
    };
    auto countOf = [&] {
        std::uint64_t count = 0;
        EXPECT_EQ(ax.changeCount(element, count), AXError::success);
        return count;
    };
    ASSERT_EQ(answered(), frameOf(w));
    const std::vector<xcb_window_t> holders = holdersOf(*x, w);
    ASSERT_FALSE(holders.empty()) << "the manager reparented its client";
    const xcb_window_t frame = holders.back();
    const Rect framed = frameOf(w);
    auto frameAt = readWindow(*x, frame, X11Fields::geometry);
    ASSERT_TRUE(frameAt);
    // Another client's window, over the frame and unknown to the manager.
    xcb_connection_t* c = x->xcb();
    const xcb_window_t box = xcb_generate_id(c);
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, box, x->root(), static_cast<std::int16_t>(framed.minX()),
                      static_cast<std::int16_t>(framed.minY()), 800, 600, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_map_window(c, box);
    auto moveTo = [&](xcb_window_t window, int left, int top) {
        const std::uint32_t at[] = {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top)};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
    };

    struct Case {
        const char* name;
        std::function<void()> act;
    };
    std::vector<Case> cases;
    if (holders.size() > 1)
        cases.push_back(
            {"the manager's container inside the frame moves", [&] { moveTo(holders[0], 30, 40); }});
    cases.push_back(
        {"the frame is put into another window", [&] { xcb_reparent_window(c, frame, box, 25, 15); }});
    cases.push_back({"that window moves", [&] { moveTo(box, 500, 300); }});
    cases.push_back({"the frame moves inside it", [&] { moveTo(frame, 60, 45); }});
    cases.push_back({"that window is unmapped", [&] { xcb_unmap_window(c, box); }});
    for (const Case& step : cases) {
        SCOPED_TRACE(step.name);
        const std::uint64_t before = countOf();
        step.act();
        x->flush();
        barrier();
        EXPECT_NE(countOf(), before) << "what was read of the client no longer holds";
        EXPECT_EQ(answered(), frameOf(w));
    }
    // Back where the manager put it, before it goes.
    xcb_reparent_window(c, frame, x->root(), static_cast<std::int16_t>(frameAt->client.minX()),
                        static_cast<std::int16_t>(frameAt->client.minY()));
    xcb_destroy_window(c, box);
    x->flush();
    barrier();
    client.destroy(w);
}

Task<void> placeOnce(AccessibilityService* service, FrameRequest request,
                     std::optional<std::optional<FrameResult>>* result) {
    *result = co_await service->place(request);
}

// A placement starts from the frame the server has, also when what the backend keeps of the window says
// otherwise (an event that tells of a change still on its way): that is the frame it reports as the one
// before, and the one it moves from.
TEST_F(X11OnTheLoop, APlacementStartsFromTheFrameTheServerHas) {
    AccessibilityService service(*bundle);
    xcb_window_t w = client.create(window("Placed", 200, 150, 400, 300));
    ASSERT_NE(w, XCB_NONE);
    barrier();
    const auto found = discoverOnLoop(*loop, *bundle, service);
    ASSERT_TRUE(found);
    const auto placed = std::find_if(found->begin(), found->end(),
                                     [](const ManagedWindow& m) { return m.title == "Placed"; });
    ASSERT_NE(placed, found->end());
    const Rect truth = frameOf(w);
    ASSERT_EQ(placed->frame, truth);

    // Kept 40 px to the right of where it is, and asked to go there: from the kept frame, there is
    // nothing to write.
    X11PassMemory& memory = platform->desktop().events().memory();
    unsigned missing = 0;
    const X11WindowInfo* kept = memory.window(w, missing);
    ASSERT_TRUE(kept);
    X11WindowInfo wrong = *kept;
    wrong.client.origin.x += 40;
    memory.learnt(wrong, X11Fields::geometry);
    const Rect target = truth.offsetBy(40, 0);
    std::optional<std::optional<FrameResult>> result;
    spawn(*loop, placeOnce(&service, FrameRequest{placed->id, target, std::nullopt, false}, &result));
    ASSERT_TRUE(loop->runUntil([&] { return result.has_value(); }, 2s));
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->before, truth);
    EXPECT_TRUE(loop->runUntil([&] { return frameOf(w) == target; }, 2s));
    EXPECT_EQ((*result)->after, target);

    // Where it is asked to go: the frame is read once, and nothing else.
    barrier();
    runPosted();
    result.reset();
    countProtocol(platform->desktop().requests().xcb());
    spawn(*loop, placeOnce(&service, FrameRequest{placed->id, target, std::nullopt, false}, &result));
    ASSERT_TRUE(loop->runUntil([&] { return result.has_value(); }, 2s));
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->before, target);
    EXPECT_EQ(protocolCount(platform->desktop().requests().xcb()).roundTrips, 1u);
}

// A move right after our resize keeps the size that resize asked for: a move names the client's size,
// and the manager may still have the old one. Sent at once, the move reaches the manager before it can
// have answered the resize; held to the end of the turn, it may go out after the answer was read.
TEST_F(X11OnTheLoop, AMoveRightAfterOurResizeKeepsTheSizeItAskedFor) {
    for (const bool sentAtOnce : {true, false}) {
        SCOPED_TRACE(sentAtOnce ? "sent at once" : "held to the end of the turn");
        xcb_window_t w = client.create(window("Quick"));
        ASSERT_NE(w, XCB_NONE);
        barrier();
        const AXElement element = platform->desktop().windowElement(w);
        Accessibility& ax = bundle->accessibility;
        const Rect target(300, 200, 640, 480);
        // A read of the window sends what was written to it first.
        AXValue minimized;
        ax.setAttributeValue(element, AXName::size, target.size);
        ASSERT_EQ(ax.copyAttributeValue(element, AXName::minimized, minimized), AXError::success);
        ax.setAttributeValue(element, AXName::position, target.origin);
        if (sentAtOnce) {
            ASSERT_EQ(ax.copyAttributeValue(element, AXName::minimized, minimized), AXError::success);
        }
        EXPECT_TRUE(loop->runUntil([&] { return frameOf(w) == target; }, 2s));
        barrier();
        EXPECT_EQ(frameOf(w), target);
        client.destroy(w);
    }
}

} // namespace
} // namespace quillmar
