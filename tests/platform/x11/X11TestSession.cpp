/*
 * Drives a private X server for the backend's tests: it makes windows over its own connections or
 * in other processes, and reads back what the server and the window manager made of them. Requests
 * are buffered and the manager acts on them later, so helpers flush, then poll under a time limit
 * until the result shows. For checks that nothing more happens, a barrier pushes a marker through
 * the manager, and a round trip plus repeated reads then empties the monitor's queue. Processes
 * started here belong to objects that stop and reap them, except in the command runner, which
 * waits for the exit itself.
 */
#include "X11TestSession.hpp"

#include "platform/x11/X11Pass.hpp"
#include "platform/x11/X11Requests.hpp"
#include "platform/x11/X11RootState.hpp"
#include "platform/x11/X11WindowInfo.hpp"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace quillmar::x11test {

// Both variables must be set and equal, and the display not empty. With DISPLAY ":7" and the
// session ":7" it holds; with DISPLAY ":0" it does not, even if the session's variable was
// inherited.
bool inPrivateSession() {
    const char* display = std::getenv("DISPLAY");
    const char* session = std::getenv("QUILLMAR_X11_SESSION");
    return display && session && *display && std::strcmp(display, session) == 0;
}

// The error text is dropped, so a caller learns of a failure only from the pointer, as
// SessionTest::SetUp does.
std::unique_ptr<X11Connection> connect() {
    std::string error;
    return X11Connection::open(nullptr, error);
}

// The predicate runs about every 2 ms, so it must bear being repeated. The steady clock keeps the
// limit right when the system time is changed.
bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One last look after the deadline: a change during the last sleep still counts, and a zero
    // timeout still evaluates the predicate once.
    return predicate();
}

// Differs from waitUntil in that events are dispatched before each look at the predicate in the
// loop. The 10 ms limit on poll lets a predicate that depends on something other than X events be
// seen too.
bool pump(X11EventConnection& events, const std::function<bool()>& predicate, int milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd descriptor{events.fileDescriptor(), POLLIN, 0};
        ::poll(&descriptor, 1, 10);
        // Runs even when poll reports nothing: events that xcb has already taken off the socket
        // wait in its queue and do not make the descriptor readable.
        events.dispatch();
        if (predicate())
            return true;
    }
    return predicate();
}

namespace {

// The server handles one connection's requests in order, so the reply to this harmless question
// proves that the earlier ones were handled. Waiting for the reply also flushes what was buffered.
// On a broken connection the reply is null, which free accepts.
void roundTrip(X11Connection& connection) {
    std::free(xcb_get_input_focus_reply(connection.xcb(), xcb_get_input_focus(connection.xcb()), nullptr));
}

// The window's left edge; none once it is gone.
std::optional<std::int16_t> leftEdge(X11Connection& connection, xcb_window_t window) {
    auto* g = xcb_get_geometry_reply(connection.xcb(), xcb_get_geometry(connection.xcb(), window), nullptr);
    if (!g)
        return std::nullopt;
    const std::int16_t x = g->x;
    std::free(g);
    return x;
}

} // namespace

std::string windowManager() {
    const char* manager = std::getenv("QUILLMAR_X11_WM");
    return manager && *manager ? manager : "openbox";
}

bool managerRaisesWithoutFocus() {
    const std::string manager = windowManager();
    return manager != "xfwm4" && manager != "fluxbox";
}

void settleWithManager(const std::vector<X11Connection*>& requesters) {
    if (requesters.empty())
        return;
    // Each connection's requests are done, so what they told the manager is queued for it before the
    // request below.
    for (X11Connection* requester : requesters)
        roundTrip(*requester);
    // One connection is enough for the marker, because the round trips above have already brought
    // the others' requests to the server.
    X11Connection& x = *requesters.front();
    xcb_connection_t* c = x.xcb();
    // A window of the root that is never mapped is no client: its configure request goes to the manager,
    // which passes it on unchanged, and nothing else follows from it. The manager may answer what it was
    // sent with requests whose events it answers in turn (a map, then the focus of the mapped window, then
    // the property that tells of the focus): each round waits for one more step of that.
    const xcb_window_t scratch = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, scratch, x.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    // Counts from 1 because the window is created at x = 0: a first round asking for 0 would look
    // answered before the manager had done anything. The edge goes 0, 1, 2, 3, so each round has a
    // position of its own to wait for.
    for (std::int16_t round = 1; round <= 3; ++round) {
        const std::uint32_t left = static_cast<std::uint32_t>(round);
        xcb_configure_window(c, scratch, XCB_CONFIG_WINDOW_X, &left);
        x.flush();
        // Read back rather than waited for as an event: the connection's event queue stays the test's.
        const bool answered =
            waitUntil([&] { return leftEdge(x, scratch) == round; }, std::chrono::seconds(5));
        EXPECT_TRUE(answered) << "the window manager did not pass on a configure request";
        // A manager that missed one round would probably cost another five seconds in each further
        // one. The scratch window is still destroyed below.
        if (!answered)
            break;
    }
    xcb_destroy_window(c, scratch);
    x.flush();
}

// Joins errors from two places: lines the backend logged, recognised by the start of their
// message, and errors still queued on its request connection. The prefix must match the backend's
// wording, or logged errors go uncounted.
std::vector<std::string> requestErrors(const MemoryLog& log, X11Connection* requests) {
    std::vector<std::string> errors;
    for (const MemoryLog::Line& line : log.lines)
        if (line.message.starts_with("The X server refused a request"))
            errors.push_back(line.message);
    if (!requests || requests->broken())
        return errors;
    // Must precede the loop, which looks only at xcb's queue and does not read the socket: the
    // round trip brings in errors of requests sent just before.
    roundTrip(*requests);
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(requests->xcb())) {
        // A response type of 0 marks an error in the X protocol. Ordinary events are taken off the
        // queue as well and dropped.
        if (event->response_type == 0) {
            const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
            errors.push_back("error " + std::to_string(error->error_code) + ", request " +
                             std::to_string(error->major_code) + "." + std::to_string(error->minor_code));
        }
        std::free(event);
    }
    return errors;
}

void settle(X11EventConnection& monitor, std::vector<X11Connection*> requesters) {
    // Appended last, so the marker goes through the caller's first connection, or through the
    // monitor's own when the list is empty. The list is taken by value because of this addition.
    requesters.push_back(&monitor.connection());
    settleWithManager(requesters);
    // The reply comes after every event the server sent before it, which are then in xcb's queue.
    roundTrip(monitor.connection());
    readAllQueued(monitor, [] {});
}

void readAllQueued(X11EventConnection& monitor, const std::function<void()>& afterEachRead) {
    // One read is bounded in time and may leave events for later: read until a read finds nothing.
    bool read = true;
    // The limit of 100 turns ends the loop even if events keep arriving. The callback also runs
    // after the read that finds nothing, so it runs at least once.
    for (int turn = 0; read && turn < 100; ++turn) {
        read = monitor.dispatch();
        afterEachRead();
    }
}

namespace {

// The 0 asks the server to create the atom when the name is new, so XCB_NONE comes back only when
// there was no reply.
xcb_atom_t atom(X11Connection& x, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        x.xcb(), xcb_intern_atom(x.xcb(), 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return a;
}

bool listed(X11Connection& x, xcb_window_t window) {
    auto clients = readRootState(x).clients;
    return std::find(clients.begin(), clients.end(), window) != clients.end();
}

} // namespace

WindowOptions window(std::string title, int x, int y, int width, int height) {
    WindowOptions o;
    o.title = std::move(title);
    o.x = x;
    o.y = y;
    o.width = width;
    o.height = height;
    return o;
}

WindowOptions bottomDock(std::string title, int x, int y, int width, int height) {
    WindowOptions o = window(std::move(title), x, y, width, height);
    o.dock = true;
    o.strutBottom = height;
    o.strutStartX = x;
    // The end is inclusive: a dock at x = 100 that is 400 wide reserves columns 100 to 499.
    o.strutEndX = x + width - 1;
    return o;
}

// SessionTest holds a client as a member, so this runs before SetUp has checked the session. The
// connection may be null, which the destructor allows for; the other methods need it open.
TestClient::TestClient() : connection_(connect()) {}

TestClient::~TestClient() {
    if (!connection_)
        return;
    for (xcb_window_t w : windows_)
        xcb_destroy_window(connection_->xcb(), w);
    connection_->flush();
}

// Every property is written before the window is mapped, since a manager reads them when it takes
// the window on; hints written later could come after it has placed and decorated the window.
xcb_window_t TestClient::create(const WindowOptions& o) {
    X11Connection& x = *connection_;
    xcb_connection_t* c = x.xcb();
    xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t values[] = {x.screen()->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x.root(), static_cast<std::int16_t>(o.x),
                      static_cast<std::int16_t>(o.y), static_cast<std::uint16_t>(o.width),
                      static_cast<std::uint16_t>(o.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(o.title.size()), o.title.data());
    // Placed where the test says, not where the manager would like it.
    std::uint32_t hints[18] = {};
    // The first word is a set of flags saying which of the others count. A window with only a
    // minimum size ends up with 1 + 2 + 16 = 19, one with both limits with 51.
    hints[0] = 1 | 2; // user position and size
    hints[1] = static_cast<std::uint32_t>(o.x);
    hints[2] = static_cast<std::uint32_t>(o.y);
    if (o.minimumSize) {
        hints[0] |= 16;
        hints[5] = static_cast<std::uint32_t>(o.minimumSize->first);
        hints[6] = static_cast<std::uint32_t>(o.minimumSize->second);
    }
    if (o.maximumSize) {
        hints[0] |= 32;
        hints[7] = static_cast<std::uint32_t>(o.maximumSize->first);
        hints[8] = static_cast<std::uint32_t>(o.maximumSize->second);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
    if (o.dock) {
        xcb_atom_t dock = x.ewmh()._NET_WM_WINDOW_TYPE_DOCK;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.ewmh()._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 32, 1,
                            &dock);
        // The order is left, right, top, bottom, then a start and end for each of those edges. A
        // dock 40 high across a 1920 wide root sets the fourth word to 40 and the last two to 0
        // and 1919.
        std::uint32_t strut[12] = {0,
                                   0,
                                   0,
                                   static_cast<std::uint32_t>(o.strutBottom),
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   static_cast<std::uint32_t>(o.strutStartX),
                                   static_cast<std::uint32_t>(o.strutEndX)};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.ewmh()._NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL,
                            32, 12, strut);
    }
    if (o.undecorated) {
        // The 2 says that the third word, the decorations, is to be heeded; its 0 then asks for
        // none.
        const std::uint32_t motif[5] = {2, 0, 0, 0, 0}; // decorations: none
        xcb_atom_t motifHints = atom(x, "_MOTIF_WM_HINTS");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, motifHints, motifHints, 32, 5, motif);
    }
    xcb_map_window(c, w);
    x.flush();
    // Recorded before the waits, so that the destructor also removes a window the manager never
    // listed.
    windows_.push_back(w);
    if (!waitUntil([&] { return listed(x, w); }))
        return XCB_NONE;
    // The manager lists a window before it has framed and placed it.
    waitUntil([&] {
        // An undecorated window may keep zero extents for good, so only the others wait for a
        // frame. The result of this wait is not checked: after the timeout the window is returned
        // as it is.
        auto info = readWindow(x, w, X11Fields::geometry | X11Fields::status);
        return info && info->viewable && (o.undecorated || info->extents != FrameExtents{});
    });
    return w;
}

void TestClient::retitle(xcb_window_t window, const std::string& title) {
    xcb_change_property(connection_->xcb(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                        8, static_cast<std::uint32_t>(title.size()), title.data());
    connection_->flush();
}

void TestClient::destroy(xcb_window_t window) {
    xcb_destroy_window(connection_->xcb(), window);
    connection_->flush();
    // Forgotten here so that the destructor does not destroy the same id again, which would be an
    // X error.
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

// The state of a mapped window is the manager's to change, so this asks by a message instead of
// writing the property. Two states fit in one message, so that a pair such as both directions of
// maximizing changes together.
void TestClient::setState(xcb_window_t window, bool add, const char* state1, const char* state2) {
    X11Connection& x = *connection_;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = x.ewmh()._NET_WM_STATE;
    event.data.data32[0] = add ? 1 : 0;
    event.data.data32[1] = atom(x, state1);
    event.data.data32[2] = state2 ? atom(x, state2) : 0;
    event.data.data32[3] = 1;
    // Sent to the root with these two masks, because the manager is the client that selects
    // substructure redirection there.
    xcb_send_event(x.xcb(), 0, x.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    x.flush();
}

// The count is in items of `format` bits, not in bytes: format 32 with a count of 2 reads 8 bytes
// from `data`.
void TestClient::setProperty(xcb_window_t window, const char* name, const char* type, int format,
                             const void* data, std::uint32_t count) {
    X11Connection& x = *connection_;
    xcb_change_property(x.xcb(), XCB_PROP_MODE_REPLACE, window, atom(x, name), atom(x, type),
                        static_cast<std::uint8_t>(format), count, data);
    x.flush();
}

ChildClient::ChildClient(const std::string& title) {
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(fds[1]);
        // The child opens a connection of its own: using one inherited across the fork would mix
        // two processes' requests on a single socket.
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 100, 100, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(title.size()), title.data());
        xcb_map_window(c, w);
        xcb_flush(c);
        // Until the parent closes its end.
        char byte = 0;
        // Nothing is ever written to the pipe. The read returns 0 once no write end is open, which
        // also ends the child when the test process dies without running destructors.
        while (::read(fds[0], &byte, 1) > 0) {
        }
        xcb_disconnect(c);
        ::_exit(0);
    }
    ::close(fds[0]);
    pipe_ = fds[1];
}

ChildClient::~ChildClient() {
    // Closing comes before waiting: the child leaves only when the pipe ends, so the other order
    // would wait forever.
    if (pipe_ >= 0)
        ::close(pipe_);
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

namespace {

// Starts the program of `arguments[0]`, found on the path, with no shell; -1 when it cannot start.
pid_t spawn(std::vector<std::string> arguments) {
    // The pointers lead into the strings of `arguments`, which is this function's own copy and
    // outlives the call that uses them. The list must end with a null.
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Passing on this process's environment gives the program the same DISPLAY. The call returns
    // an error number directly, so anything but 0 is a failure.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

} // namespace

ExternalClient::ExternalClient(std::vector<std::string> arguments) : pid_(spawn(std::move(arguments))) {}

ExternalClient::~ExternalClient() {
    // A failed start leaves -1 here, and kill with -1 would signal every process this user may
    // signal.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

std::vector<xcb_window_t> frontToBack(X11Connection& x) {
    xcb_window_t checkWindow = XCB_NONE;
    X11Vanished vanished;
    X11Pass pass(x, checkWindow, vanished);
    std::vector<xcb_window_t> order;
    for (const X11WindowInfo* info : pass.clients())
        order.push_back(info->window);
    return order;
}

std::vector<xcb_window_t> clientsTitled(X11Connection& x, const std::string& title) {
    auto clients = readRootState(x).clients;
    auto infos = readWindows(x, clients, X11Fields::title);
    std::vector<xcb_window_t> out;
    // A window can go between the reading of the list and that of the titles; its entry is then
    // empty and skipped. Titles must match exactly.
    for (auto& info : infos)
        if (info && info->title == title)
            out.push_back(info->window);
    return out;
}

void placeFrame(X11Connection& x, xcb_window_t window, std::optional<Point> origin,
                std::optional<Size> size) {
    auto info = readWindow(x, window, X11Fields::geometry);
    // The borders are those of this moment: if the manager changes them afterwards, the frame no
    // longer comes out at the size asked. When the window cannot be read, it counts as having no
    // borders.
    requestPlaceFrame(x, window, origin, size, info ? info->extents : FrameExtents{});
}

// Waits without a time limit. A program that could not start and one ended by a signal both give
// -1, so 0 means a normal, successful exit.
int run(const std::vector<std::string>& arguments) {
    const pid_t pid = spawn(arguments);
    if (pid <= 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void splitIntoTwoMonitors() {
    // Setting monitors sends no RandR event; making the output primary does, so the manager and the
    // backend both read the new monitors.
    ASSERT_EQ(run({"xrandr", "--setmonitor", "LEFT", "960/254x1080/286+0+0", "screen"}), 0);
    // The star makes this monitor the primary one. It starts at x = 960, where LEFT's 960 columns
    // end, and names no output because the only one went to LEFT. A failed assertion leaves just
    // this function, so a caller that must stop has to check for the fatal failure.
    ASSERT_EQ(run({"xrandr", "--setmonitor", "*RIGHT", "960/254x1080/286+960+0", "none"}), 0);
    ASSERT_EQ(run({"xrandr", "--output", "screen", "--primary"}), 0);
}

// Exit statuses are ignored, since JoinedAtEnd calls this whatever the test did, even when the
// split failed halfway.
void joinMonitors() {
    run({"xrandr", "--delmonitor", "LEFT"});
    run({"xrandr", "--delmonitor", "RIGHT"});
    // The output is primary already: dropped first, so that setting it again is a change announced.
    run({"xrandr", "--noprimary"});
    run({"xrandr", "--output", "screen", "--primary"});
}

} // namespace quillmar::x11test

namespace quillmar::x11test {

Started start(X11Connection& x, std::vector<std::string> arguments, const std::string& title) {
    Started started;
    started.process = std::make_unique<ExternalClient>(std::move(arguments));
    // Exactly one match is required, so a window of the same title left from elsewhere makes this
    // time out. The process is still returned, with XCB_NONE as its window, and stops when the
    // result goes.
    if (!waitUntil([&] { return clientsTitled(x, title).size() == 1; }, std::chrono::seconds(5)))
        return started;
    started.window = clientsTitled(x, title).front();
    // Listed before the manager framed and placed it.
    waitUntil([&] {
        auto info = readWindow(x, started.window, X11Fields::geometry | X11Fields::status);
        return info && info->viewable && info->extents != FrameExtents{};
    });
    return started;
}

} // namespace quillmar::x11test
