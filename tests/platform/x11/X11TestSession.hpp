#pragma once

// Helpers for the tests that run on a private X server: the session guard, windows made by a test
// client connection, external clients started and stopped by pid, and bounded waits.

#include "platform/x11/X11Connection.hpp"
#include "platform/x11/X11EventConnection.hpp"
#include "platform/x11/X11Platform.hpp"
#include "platform/x11/X11RootState.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quillmar::x11test {

// True only inside scripts/x11-session: these tests move and close windows, so they must never touch
// a desktop that someone is using.
bool inPrivateSession();

std::unique_ptr<X11Connection> connect();

// Polls until the predicate holds or the time is up; answers the predicate's last value.
bool waitUntil(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = std::chrono::seconds(3));

// Reads the event connection as the main loop would until the predicate holds or the time is up.
bool pump(X11EventConnection& events, const std::function<bool()>& predicate, int milliseconds = 2000);

// A barrier with the window manager, not only the server: the server has done every request these
// connections sent before now, the manager has handled what that told it, and the server has done what
// the manager asked in answer, and what the manager did about the events of its own requests, a few
// steps deep. The manager passes on the configure request of a window that is never mapped in order with
// what it was sent before, as all four tested ones do. A test failure when it never does.
void settleWithManager(const std::vector<X11Connection*>& requesters);

// The window manager the session runs (scripts/x11-session names it), openbox when none is named.
std::string windowManager();

// Whether the manager raises a window for a pager that asks to raise it without focusing it
// (_NET_RESTACK_WINDOW naming no sibling). xfwm4 does not support the request, and fluxbox lists it but
// ignores one without a sibling: under them only activating a window raises it.
bool managerRaisesWithoutFocus();

// The same barrier, then the monitor has read every event the server sent it before now: a test can
// check at once that nothing more happened.
// Reads the monitor's connection until a read finds nothing more, running `afterEachRead` after each.
void readAllQueued(X11EventConnection& monitor, const std::function<void()>& afterEachRead);

void settle(X11EventConnection& monitor, std::vector<X11Connection*> requesters);

struct WindowOptions {
    std::string title = "Test Window";
    int x = 100, y = 100, width = 400, height = 300;
    std::optional<std::pair<int, int>> minimumSize;
    std::optional<std::pair<int, int>> maximumSize;
    bool dock = false;
    // Asks the manager for no decorations (Motif hints), so its borders do not change with its state.
    bool undecorated = false;
    // Bottom strut of a dock, reserved over [startX, endX] of the root's bottom edge.
    int strutBottom = 0, strutStartX = 0, strutEndX = 0;
};

WindowOptions window(std::string title, int x = 100, int y = 100, int width = 400, int height = 300);
// A dock along the root's bottom edge that reserves its own height under its own width.
WindowOptions bottomDock(std::string title, int x, int y, int width, int height);

// Windows owned by a second connection of this process, as another application's would be.
class TestClient {
public:
    TestClient();
    ~TestClient();

    // Maps the window and waits until the manager lists it; XCB_NONE when it never does.
    xcb_window_t create(const WindowOptions& options);
    void retitle(xcb_window_t window, const std::string& title);
    void destroy(xcb_window_t window);
    void setState(xcb_window_t window, bool add, const char* state1, const char* state2 = nullptr);
    // Writes any property, as any client may, on any window.
    void setProperty(xcb_window_t window, const char* name, const char* type, int format, const void* data,
                     std::uint32_t count);
    X11Connection& connection() { return *connection_; }

private:
    std::unique_ptr<X11Connection> connection_;
    std::vector<xcb_window_t> windows_;
};

// An external X client started with an argument vector and stopped by its pid.
class ExternalClient {
public:
    explicit ExternalClient(std::vector<std::string> arguments);
    ~ExternalClient();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// An X client in a process of its own (a fork of this one): one window titled `title`, mapped, until
// the object goes.
class ChildClient {
public:
    explicit ChildClient(const std::string& title);
    ~ChildClient();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int pipe_ = -1;
};

// A client the test starts (xterm, xlogo) and its one managed window once the manager lists it.
struct Started {
    std::unique_ptr<ExternalClient> process;
    xcb_window_t window = XCB_NONE;
};
Started start(X11Connection& x, std::vector<std::string> arguments, const std::string& title);

// The managed clients front to back as the server stacks them, as the backend reads them.
std::vector<xcb_window_t> frontToBack(X11Connection& connection);

// The managed client windows whose title is `title`.
std::vector<xcb_window_t> clientsTitled(X11Connection& connection, const std::string& title);

// Asks the manager for an outer frame, sized by the window's borders as they are now.
void placeFrame(X11Connection& connection, xcb_window_t window, std::optional<Point> origin,
                std::optional<Size> size);

// Runs a command of the session's tools (xrandr, xdotool); its exit status.
int run(const std::vector<std::string>& arguments);

// Splits the 1920x1080 screen into monitors LEFT and RIGHT, RIGHT primary, so that the global space's
// origin is not the root's; a failed step is a fatal test failure. The second undoes it.
void splitIntoTwoMonitors();
void joinMonitors();

// The monitors joined again at the end of the scope, whatever the test did.
struct JoinedAtEnd {
    ~JoinedAtEnd() { joinMonitors(); }
};

// A test that needs the private session and a connection to it.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(inPrivateSession()) << "run these tests through scripts/x11-session";
        x = connect();
        ASSERT_TRUE(x) << "cannot open the session's display";
    }

    std::unique_ptr<X11Connection> x;
    TestClient client;
};

// The X errors the backend's own requests met: those it logged, then those still waiting on its request
// connection (taken from it).
std::vector<std::string> requestErrors(const MemoryLog& log, X11Connection* requests);

// A session test with the whole backend open on the session, logging to memory. An X error of one of the
// backend's own requests fails the test unless the test expects one.
class PlatformTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (HasFatalFailure())
            return;
        // The windows of the test before are gone from the manager's list first: a manager slow to let
        // them go (fluxbox on a loaded machine) would otherwise show them to this test's backend, under
        // ids the server then gives to this test's windows.
        waitUntil([&] { return readRootState(*x).clients.empty(); }, std::chrono::seconds(5));
        std::string error;
        platform = X11Platform::open(nullptr, log, error);
        ASSERT_TRUE(platform) << error;
    }

    void TearDown() override { checkRequestErrors(); }

    // Call before the backend goes: afterwards only the errors it logged are known.
    void checkRequestErrors() {
        if (checkedRequestErrors_)
            return;
        checkedRequestErrors_ = true;
        const auto errors = requestErrors(log, platform ? &platform->desktop().requests() : nullptr);
        if (expectRequestErrors) {
            EXPECT_FALSE(errors.empty()) << "the test expected an X error of the backend's requests";
            return;
        }
        for (const std::string& line : errors)
            ADD_FAILURE() << "an X error of the backend's own request: " << line;
    }

    // The test provokes an X error of the backend's own requests on purpose.
    bool expectRequestErrors = false;
    MemoryLog log;
    std::unique_ptr<X11Platform> platform;

private:
    bool checkedRequestErrors_ = false;
};

} // namespace quillmar::x11test
