#pragma once

// The whole X11 bundle on the Qt loop, as the program runs it, with the parts the program supplies
// stood in for; and a barrier that makes "nothing happened" a statement about the server, not a sleep.

#include "X11Supplied.hpp"
#include "X11TestSession.hpp"

#include "runtime/qt/QtLoop.hpp"

#include <QCoreApplication>

#include <memory>

namespace quillmar::x11test {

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
        bundle.reset();
        platform.reset();
        loop.reset();
        application.reset();
    }

    // Everything the server sent the event connection before it answered a question asked now has been
    // read, and what it set off on the loop has run.
    void barrier() {
        X11Connection& events = platform->desktop().events().connection();
        std::free(xcb_get_input_focus_reply(events.xcb(), xcb_get_input_focus(events.xcb()), nullptr));
        platform->desktop().events().requestsMade();
        loop->runFor(std::chrono::milliseconds(30));
    }

    int argc = 1;
    char name[10] = "x11-tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<QtLoop> loop;
    SuppliedParts parts;
    std::unique_ptr<Platform> bundle;
};

} // namespace quillmar::x11test
