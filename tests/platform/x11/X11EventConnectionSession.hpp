#pragma once

// Session tests over an event connection of their own, and over global hot key grabs made on it.

#include "X11TestSession.hpp"

#include "platform/x11/X11EventConnection.hpp"
#include "platform/x11/X11HotKeyGrabs.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace quillmar::x11test {

class EventConnectionTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (HasFatalFailure())
            return;
        events = std::make_unique<X11EventConnection>(connect());
    }

    std::unique_ptr<X11EventConnection> events;
};

// The references of the grabs pressed, in the order the server delivered them.
class GrabsTest : public EventConnectionTest {
protected:
    void SetUp() override {
        EventConnectionTest::SetUp();
        if (HasFatalFailure())
            return;
        grabs = std::make_unique<X11HotKeyGrabs>(events->connection());
        keyPresses = events->onKeyPress.own([this](const xcb_key_press_event_t& event) {
            if (auto ref = grabs->match(event))
                pressed.push_back(*ref);
        });
    }
    void TearDown() override {
        grabs.reset();
        events.reset();
    }

    std::unique_ptr<X11HotKeyGrabs> grabs;
    std::vector<std::uint64_t> pressed;
    Subscription keyPresses;
};

} // namespace quillmar::x11test
