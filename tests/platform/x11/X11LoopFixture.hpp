#pragma once

// The whole X11 bundle on the Qt loop, as the program runs it, with the parts the program supplies
// stood in for; and a barrier that makes "nothing happened" a statement about the server and the window
// manager, not a sleep.

#include "X11Supplied.hpp"
#include "X11TestSession.hpp"

#include "runtime/qt/QtLoop.hpp"

#include <QCoreApplication>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

namespace quillmar::x11test {

// Runs what is posted on the loop now, and what that posts in turn, a few hops deep (reading the events,
// the changes they make, the notifications those post); timers that are not due yet wait.
inline void runPostedWork(QtLoop& loop) {
    for (int hop = 0; hop < 4; ++hop) {
        bool reached = false;
        loop.post([&reached] { reached = true; });
        loop.runUntil([&reached] { return reached; }, std::chrono::seconds(5));
    }
}

// The barrier with the window manager (settleWithManager) over these connections and the backend's own
// requests, then the backend has read every event the server sent it before now and the loop has run
// what they set off.
inline void settleOnLoop(QtLoop& loop, X11Platform& platform,
                         std::initializer_list<X11Connection*> requesters) {
    std::vector<X11Connection*> all(requesters);
    all.push_back(&platform.desktop().requests());
    all.push_back(&platform.desktop().events().connection());
    settleWithManager(all);
    X11EventConnection& monitor = platform.desktop().events();
    X11Connection& events = monitor.connection();
    // The reply comes after every event the server sent before it.
    std::free(xcb_get_input_focus_reply(events.xcb(), xcb_get_input_focus(events.xcb()), nullptr));
    readAllQueued(monitor, [&loop] { runPostedWork(loop); });
}

class LoopTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        if (HasFatalFailure())
            return;
        application = std::make_unique<QCoreApplication>(argc, argv);
        loop = std::make_unique<QtLoop>();
        bundle = std::make_unique<Platform>(platform->bundle(*loop, *loop, parts.supplied()));
    }

    void TearDown() override {
        checkRequestErrors();
        bundle.reset();
        platform.reset();
        loop.reset();
        application.reset();
    }

    // Everything the server and the window manager did before now has reached the backend, and what
    // it set off on the loop has run: "nothing more happened" can be checked at once.
    void barrier() { settleOnLoop(*loop, *platform, {x.get(), &client.connection()}); }

    // What is posted on the loop now has run, and what that posted in turn (see settleOnLoop).
    void runPosted() { runPostedWork(*loop); }

    int argc = 1;
    char name[10] = "x11-tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<QtLoop> loop;
    SuppliedParts parts;
    std::unique_ptr<Platform> bundle;
};

} // namespace quillmar::x11test
