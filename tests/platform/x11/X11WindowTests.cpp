// Reading, placing and raising real clients under a real window manager.

#include "X11TestSession.hpp"

#include "platform/x11/X11Requests.hpp"
#include "platform/x11/X11RootState.hpp"
#include "platform/x11/X11WindowInfo.hpp"

#include <unistd.h>

namespace quillmar {
namespace {

using namespace x11test;

// The outer frame as the manager draws it: the geometry of the client's top-level ancestor.
std::optional<Rect> managerFrame(X11Connection& x, xcb_window_t window) {
    xcb_window_t current = window;
    // Each pass climbs one parent. A client inside a single frame is answered on the second pass,
    // once the frame's parent turns out to be the root. If no ancestor within eight levels is a
    // child of the root, the result is empty.
    for (int level = 0; level < 8; ++level) {
        auto* tree = xcb_query_tree_reply(x.xcb(), xcb_query_tree(x.xcb(), current), nullptr);
        if (!tree)
            return std::nullopt;
        const xcb_window_t parent = tree->parent;
        // The parent is copied out first, because xcb hands over the reply and it is gone after
        // this.
        std::free(tree);
        if (parent == x.root()) {
            auto* g = xcb_get_geometry_reply(x.xcb(), xcb_get_geometry(x.xcb(), current), nullptr);
            if (!g)
                return std::nullopt;
            // X leaves the border out of width and height, but x and y already name its outer
            // corner. A 300 wide window with a border of 2 is therefore 304 wide, at an unchanged
            // origin.
            Rect r(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
            std::free(g);
            return r;
        }
        current = parent;
    }
    return std::nullopt;
}

// A failed read gives the null rectangle, so a caller can compare at once and sees a mismatch with
// any real frame.
Rect frameOf(X11Connection& x, xcb_window_t window) {
    auto info = readWindow(x, window, X11Fields::geometry);
    return info ? info->frame() : Rect::null();
}

// Places like the backend does; the frame once the manager has done with the request.
Rect place(X11Connection& x, xcb_window_t window, const Rect& target) {
    placeFrame(x, window, target.origin, target.size);
    // The manager acts on the request in its own time. Waiting for a particular frame would not do
    // here, since a refused request changes nothing that could be waited for.
    settleWithManager({&x});
    return frameOf(x, window);
}

using X11Windows = SessionTest;

TEST_F(X11Windows, ReadsManagedClientsInOnePass) {
    xcb_window_t a = client.create(window("Read A", 50, 60, 300, 200));
    // The literal is split because a hex escape takes in every hex digit that follows, and the "a"
    // and "d" of "ad B" are hex digits.
    xcb_window_t b = client.create(window("R\xE9"
                                          "ad B",
                                          500, 400, 250, 150));
    ASSERT_NE(a, XCB_NONE);
    ASSERT_NE(b, XCB_NONE);

    X11RootState root = readRootState(*x);
    EXPECT_TRUE(root.managerRunning);
    ASSERT_GE(root.clients.size(), 2u);
    auto infos = readWindows(*x, {a, b}, X11Fields::all);
    // Both reads must have succeeded before the loop dereferences them; a failure ends the test
    // here.
    ASSERT_TRUE(infos[0] && infos[1]);
    for (auto& info : infos) {
        EXPECT_EQ(info->pid, getpid()) << "the server knows the owner of every local client";
        EXPECT_EQ(info->type, X11WindowType::normal);
        EXPECT_FALSE(info->state.hidden);
        EXPECT_TRUE(info->viewable);
        ASSERT_TRUE(info->allowedActions);
        EXPECT_TRUE(info->allowedActions->move && info->allowedActions->resize);
        // The two sides are found independently, one from the window's own data and one by walking
        // the window tree. If the walk fails, its empty result also counts as a mismatch.
        EXPECT_EQ(info->frame(), managerFrame(*x, info->window)) << "client plus extents is the outer frame";
    }
    EXPECT_EQ(infos[0]->title, "Read A");
    EXPECT_EQ(infos[1]->title, "R\xC3\xA9"
                               "ad B")
        << "a Latin-1 name reads as UTF-8";
}

// Results keep the positions of the ids asked for, so a failed read leaves an empty slot and does
// not shift or spoil its neighbours.
TEST_F(X11Windows, AWindowThatVanishedIsAFailedReadNotACrash) {
    xcb_window_t kept = client.create(window("Kept"));
    xcb_window_t gone = client.create(window("Gone"));
    ASSERT_NE(gone, XCB_NONE);
    client.destroy(gone);
    // The destruction may take a moment to show. The wait's result is not asserted, since a window
    // that is still there fails the check of the first slot below.
    waitUntil([&] { return !readWindow(*x, gone, X11Fields::geometry); });

    auto infos = readWindows(*x, {gone, kept, 0x7FFFFFF}, X11Fields::all);
    EXPECT_FALSE(infos[0]);
    ASSERT_TRUE(infos[1]);
    EXPECT_EQ(infos[1]->title, "Kept");
    EXPECT_FALSE(infos[2]);
}

// How the window comes about: sizeSteps starts an xterm, the other two use the test's own client,
// and fullScreen then adds the state before the placement.
enum class Start { plain, sizeSteps, fullScreen };

// What the manager makes of a placement.
enum class Outcome {
    exact,
    // Moved until its client lies on the screen, its size kept.
    keptOnScreen,
    // The client sized down to whole steps of its size hints, the corner where asked.
    wholeSteps,
    // The frame after the request equals the frame before it.
    refused,
};

struct PlacementCase {
    const char* name;
    Start start;
    Rect target;
    Outcome outcome;
};

TEST_F(X11Windows, PlacementsLandWhereTheManagerAllows) {
    const std::string manager = windowManager();
    // Built at run time because the expected outcomes depend on the manager. The second target
    // ends at x 2100 and y 1200, past the 1920 by 1080 screen on both axes.
    const std::vector<PlacementCase> cases = {
        {"plain window", Start::plain, Rect(300, 200, 640, 400), Outcome::exact},
        // icewm keeps a placed window's client on the screen; the others leave it where it is asked to go.
        {"partly off screen", Start::plain, Rect(1500, 700, 600, 500),
         manager == "icewm" ? Outcome::keptOnScreen : Outcome::exact},
        // xfwm4 and fluxbox give a pager's request the size asked for, steps or not.
        {"size steps", Start::sizeSteps, Rect(960, 0, 960, 540),
         manager == "xfwm4" || manager == "fluxbox" ? Outcome::exact : Outcome::wholeSteps},
        // fluxbox places a full-screen window like any other; the others leave it.
        {"full-screen window", Start::fullScreen, Rect(100, 100, 400, 300),
         manager == "fluxbox" ? Outcome::exact : Outcome::refused},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the branch so that the object lives through the placement and its
        // checks, and ends with the pass.
        std::unique_ptr<ExternalClient> external;
        xcb_window_t w = XCB_NONE;
        if (c.start == Start::sizeSteps) {
            external = std::make_unique<ExternalClient>(
                std::vector<std::string>{"xterm", "-T", "Size Steps", "-geometry", "40x10+50+50"});
            waitUntil([&] { return !clientsTitled(*x, "Size Steps").empty(); }, std::chrono::seconds(5));
            auto found = clientsTitled(*x, "Size Steps");
            ASSERT_FALSE(found.empty()) << "xterm did not start";
            w = found.front();
            // The window can be listed before its frame extents are known, and both the placement
            // and its check deal in outer frames.
            waitUntil([&] {
                auto i = readWindow(*x, w, X11Fields::geometry);
                return i && i->extents != FrameExtents{};
            });
        } else {
            w = client.create(window(c.name));
            ASSERT_NE(w, XCB_NONE);
        }
        if (c.start == Start::fullScreen) {
            client.setState(w, true, "_NET_WM_STATE_FULLSCREEN");
            // Without this wait the request could reach a window that is still plain, and the case
            // would test the wrong thing.
            ASSERT_TRUE(waitUntil([&] { return frameOf(*x, w) == Rect(0, 0, 1920, 1080); }));
        }
        const Rect before = frameOf(*x, w);
        const Rect after = place(*x, w, c.target);
        auto info = readWindow(*x, w, X11Fields::geometry | X11Fields::status | X11Fields::abilities);
        ASSERT_TRUE(info && info->allowedActions);

        switch (c.outcome) {
        case Outcome::exact:
            EXPECT_EQ(after, c.target);
            break;
        case Outcome::keptOnScreen:
            // The target overshoots on both axes, so the frame has to move both left and up. Only
            // the client must fit the screen; the decoration may reach past it.
            EXPECT_EQ(after.size, c.target.size);
            EXPECT_LT(after.minX(), c.target.minX());
            EXPECT_LT(after.minY(), c.target.minY());
            EXPECT_LE(info->client.maxX(), 1920);
            EXPECT_LE(info->client.maxY(), 1080);
            break;
        case Outcome::wholeSteps:
            ASSERT_TRUE(info->sizeHints.increment);
            EXPECT_EQ(after.origin, c.target.origin);
            EXPECT_LE(after.size.width, c.target.size.width);
            // Rounding down loses less than one step. With a step of 6 and 960 asked for, widths
            // from 955 to 960 pass.
            EXPECT_GT(after.size.width, c.target.size.width - info->sizeHints.increment->width);
            EXPECT_LE(after.size.height, c.target.size.height);
            EXPECT_GT(after.size.height, c.target.size.height - info->sizeHints.increment->height);
            // The ranges above would also admit the exact target, so this tells rounding from
            // plain obedience.
            EXPECT_NE(after, c.target) << "540 is no whole number of rows";
            break;
        case Outcome::refused:
            EXPECT_EQ(after, before);
            break;
        }
        if (c.start == Start::fullScreen) {
            EXPECT_EQ(info->allowedActions->move, manager != "openbox")
                << "only openbox takes moving away from a full-screen window";
        }
        // The xterm window was not made by this client; it belongs to the external process.
        if (c.start != Start::sizeSteps)
            client.destroy(w);
    }
}

TEST_F(X11Windows, RaiseLeavesTheFocusAndRestacksWhereTheManagerAllows) {
    xcb_window_t lower = client.create(window("Lower"));
    xcb_window_t upper = client.create(window("Upper"));
    ASSERT_NE(upper, XCB_NONE);
    // Which new window gets the focus is up to the manager, so the starting state is forced: upper
    // is both active and frontmost.
    requestActivate(*x, upper, XCB_NONE, std::nullopt, XCB_CURRENT_TIME);
    ASSERT_TRUE(waitUntil([&] { return readRootState(*x).active == upper; }));
    ASSERT_EQ(frontToBack(*x).front(), upper);

    requestRaise(*x, lower);
    // A raise can be polled for, but an ignored request shows no change, so that branch lets the
    // manager settle first and then looks.
    if (managerRaisesWithoutFocus()) {
        EXPECT_TRUE(waitUntil([&] { return frontToBack(*x).front() == lower; }));
    } else {
        settleWithManager({x.get()});
        EXPECT_EQ(frontToBack(*x).front(), upper) << "the manager ignores the request";
    }
    EXPECT_EQ(readRootState(*x).active, upper);
}

TEST_F(X11Windows, UnminimizeByMappingLeavesTheFocusAloneWhereTheManagerAllows) {
    xcb_window_t focused = client.create(window("Focused"));
    xcb_window_t w = client.create(window("Minimized"));
    requestActivate(*x, focused, XCB_NONE, std::nullopt, XCB_CURRENT_TIME);
    // The other window is minimized while it lacks the focus, so a focus change seen at the end
    // comes from restoring it.
    ASSERT_TRUE(waitUntil([&] { return readRootState(*x).active == focused; }));
    requestMinimize(*x, w);
    ASSERT_TRUE(waitUntil([&] { return readWindow(*x, w, X11Fields::status)->state.hidden; }));
    auto root = readRootState(*x);
    EXPECT_NE(std::find(root.clients.begin(), root.clients.end(), w), root.clients.end())
        << "a minimized window stays managed";

    requestUnminimize(*x, w);
    EXPECT_TRUE(waitUntil([&] { return !readWindow(*x, w, X11Fields::status)->state.hidden; }));
    // Only openbox restores a window without focusing it; the others focus it whichever way it is asked.
    if (windowManager() != "openbox") {
        EXPECT_TRUE(waitUntil([&] { return readRootState(*x).active == w; }));
    } else {
        // The focus is expected to stay put, which polling would confirm too early.
        settleWithManager({x.get()});
        EXPECT_EQ(readRootState(*x).active, focused);
    }
}

} // namespace
} // namespace quillmar
