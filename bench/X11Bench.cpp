// The X11 backend on a private X server (run through scripts/x11-session), against 50 clients of one
// process each, as on a user's desktop: a discovery as the refresh makes it (running applications, then
// the accessibility service) beside a raw pipelined xcb batch reading the same facts, with the round
// trips and requests of each discovery counted on the connection; and a move+resize through the backend
// until its notifications report it, beside a raw `_NET_MOVERESIZE_WINDOW` until its ConfigureNotify;
// and a window image 720 pixels wide of a 500x400 and a 1920x1080 window through the backend (the
// server scales), beside reading the whole window and scaling it on the CPU; and the pointer queries and
// processor time of a watched left-button drag. Last, the window switcher with the backend's own capture,
// keyboard grab and icons, over 10, 50 and 200 clients on the desktop.

#include "app/RefreshLoop.hpp"
#include "platform/x11/X11Discovery.hpp"
#include "platform/x11/X11ProtocolCount.hpp"
#include "platform/x11/X11Supplied.hpp"

#include "app/AppCoordinator.hpp"
#include "models/Workspace.hpp"
#include "platform/AXNames.hpp"
#include "platform/MemoryUserDefaults.hpp"
#include "platform/x11/X11FrameWindows.hpp"
#include "platform/x11/X11Platform.hpp"
#include "platform/x11/X11Requests.hpp"
#include "platform/x11/X11RootState.hpp"
#include "platform/x11/X11WindowInfo.hpp"
#include "services/PlatformFeatures.hpp"
#include "services/SwitcherEntries.hpp"
#include "services/WindowServer.hpp"
#include "services/WindowSwitcherController.hpp"
#include "support/RecordingSnapOverlay.hpp"
#include "support/RecordingStackPreview.hpp"
#include "support/SimAppPorts.hpp"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/res.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

// The same program is both bench and client: `main` turns into a client when started with the
// client flag, and otherwise runs the registered benchmarks. They share one `Desktop`, built by
// the first benchmark that asks for it, which holds the backend under test, a second plain
// connection to compare with, and the client processes. Each benchmark first sends the windows it
// needs to desktop 0, and many then start a coordinator over the shared bundle and turn the loop
// until a condition holds. Windows are added and never taken away, so the order of registration
// matters. The hooks at the end count system calls for the scale figures.
extern char** environ;

namespace quillmar {
namespace {

using namespace std::chrono_literals;
using x11test::countProtocol;
using x11test::protocolCount;

// The number of one-window clients the desktop starts with, and the least its window list must
// hold before it counts as ready. `growTo` adds to it later.
constexpr int clientCount = 50;
// The path this program was started by, which `startClient` spawns again as a client. `main` sets
// it before any benchmark runs; in a client process it stays null.
char* self = nullptr;

// The benches move windows, change desktops and press keys, so they run only when the display in
// use is the one the session script named. The two strings must be equal to the letter: ":5" and
// ":5.0" count as different, and either variable unset gives false.
bool inPrivateSession() {
    const char* display = std::getenv("DISPLAY");
    const char* session = std::getenv("QUILLMAR_X11_SESSION");
    return display && session && std::strcmp(display, session) == 0;
}

// One client process: `count` windows titled by its argument, until its standard input closes.
int runClient(const char* title, int count = 1) {
    // Null arguments take the display from DISPLAY and drop the preferred screen number; the
    // window is then made on the first screen of the setup.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    for (int i = 0; i < count; ++i) {
        const xcb_window_t w = xcb_generate_id(c);
        // A background the server paints: a window that never draws anything gives no image.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 40, 40, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL,
                          &screen->white_pixel);
        // The first window carries the bare title and later ones a number, so titles stay distinct
        // within a client: with "Bench 200" and three windows they are "Bench 200", "Bench 200 #1"
        // and "Bench 200 #2". `BM_X11ActivateLatency` finds a window by its title alone.
        const std::string name = i == 0 ? std::string(title) : std::string(title) + " #" + std::to_string(i);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(name.size()), name.data());
        // WM_CLASS holds two strings, instance then class, each ended by a null. The literal has
        // the inner null written out and `sizeof` adds the closing one, so 12 bytes are sent:
        // "bench" and "Bench" with a null after each.
        const char wmClass[] = "bench\0Bench";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wmClass, wmClass);
        xcb_map_window(c, w);
    }
    // Nothing below waits for a reply, so without this the requests could stay in the output
    // buffer while the process blocks on its input, and the windows would not appear.
    xcb_flush(c);
    char byte = 0;
    // Blocks until the other end of the pipe closes, where `read` returns 0. That happens when the
    // bench closes its end and also when the bench dies, so clients do not outlive it.
    while (::read(0, &byte, 1) > 0) {
    }
    xcb_disconnect(c);
    return 0;
}

struct Desktop {
    // If either connection fails to open, the constructor returns with `ready` false and with no
    // clients, loop or bundle made; `desktop` then turns every benchmark away before it could use
    // them.
    Desktop() {
        std::string error;
        platform = X11Platform::open(nullptr, log, error);
        // A connection of its own for the plain measurements, so its requests and replies stay out
        // of the counts taken on the backend's connections.
        raw = X11Connection::open(nullptr, error);
        if (!platform || !raw)
            return;
        for (int i = 0; i < clientCount; ++i)
            startClient("Bench " + std::to_string(i));
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // The manager adds a window to its client list some time after the window is mapped, so
        // the list is polled. When 20 seconds pass first, the constructor goes on with what is
        // there and `ready` comes out false.
        while (readRootState(*raw).clients.size() < static_cast<std::size_t>(clientCount) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        windows = readRootState(*raw).clients;
        // Framed and placed by the manager before anything is measured.
        std::this_thread::sleep_for(300ms);
        // The application object comes before the loop, since Qt's event handling needs it, and
        // the loop before the bundle, which is given it twice. The service comes last, as it reads
        // through the bundle.
        application = std::make_unique<QCoreApplication>(argc, argv);
        loop = std::make_unique<QtLoop>();
        bundle = std::make_unique<Platform>(platform->bundle(*loop, *loop, parts.supplied()));
        service = std::make_unique<AccessibilityService>(*bundle);
        ready = windows.size() >= static_cast<std::size_t>(clientCount);
    }

    ~Desktop() {
        // Taken down from the top: the service refers to the bundle and the bundle was made by the
        // platform. Doing it here, before the clients are ended, also keeps the backend from
        // handling the closing of all their windows.
        service.reset();
        bundle.reset();
        platform.reset();
        // Every input closed before any wait: a client that ends waits for nothing of another.
        for (auto [pid, input] : clients)
            ::close(input);
        for (auto [pid, input] : clients)
            ::waitpid(pid, nullptr, 0);
    }

    // Starts this same program again with the client flag, the title and the window count, the
    // four arguments that `main` checks for. It returns once the process is spawned, not when its
    // windows exist; callers poll the manager's list for that. A failed pipe or spawn adds no
    // client, which callers notice as a list that stays too short.
    void startClient(const std::string& title, int windowCount = 1) {
        // Close-on-exec, so no later client (nor any program the bench starts) holds this one's input
        // open; the copy on the client's standard input keeps it.
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The duplicate on descriptor 0 does not inherit close-on-exec, so it survives the exec
        // while both ends of the original pipe do not.
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::string flag = "--bench-client";
        // `posix_spawn` takes pointers to writable characters, so the title is copied into a local
        // string that lives until the spawn has returned.
        std::string clientTitle = title;
        std::string count = std::to_string(windowCount);
        char* clientArgv[] = {self, flag.data(), clientTitle.data(), count.data(), nullptr};
        pid_t pid = -1;
        // On success the write end is kept beside the pid, since closing it is what tells the
        // client to end. The read end is of no use here once the client has its own copy, and is
        // closed on either path.
        if (posix_spawn(&pid, self, &actions, nullptr, clientArgv, environ) == 0)
            clients.emplace_back(pid, fds[1]);
        else
            ::close(fds[1]);
        ::close(fds[0]);
        posix_spawn_file_actions_destroy(&actions);
    }

    // QCoreApplication keeps references to `argc` and `argv` for as long as it lives, so they are
    // members, declared ahead of `application` and therefore destroyed after it.
    int argc = 1;
    char name[10] = "x11-bench";
    char* argv[2] = {name, nullptr};
    // Passed to each platform that is opened, here and in the cold start bench. Standing before
    // `platform`, it is destroyed later than that member.
    MemoryLog log;
    x11test::SuppliedParts parts;
    std::unique_ptr<X11Platform> platform;
    std::unique_ptr<X11Connection> raw;
    // Each client's pid with the write end of its input pipe. The destructor closes the pipe and
    // then reaps the pid.
    std::vector<std::pair<pid_t, int>> clients;
    // The window ids in the order of the manager's client list. `keepOnCurrentDesktop` keeps a
    // leading part of it, so the first `count` entries are the ones a bench works with; `growTo`
    // replaces the whole list after adding clients.
    std::vector<xcb_window_t> windows;
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<QtLoop> loop;
    std::unique_ptr<Platform> bundle;
    std::unique_ptr<AccessibilityService> service;
    bool ready = false;
};

// Gives the shared desktop, or null after marking the benchmark as skipped, in which case the
// caller must return at once. The session is checked before the static is touched, so outside a
// private session no client is ever started.
Desktop* desktop(benchmark::State& state) {
    if (!inPrivateSession()) {
        state.SkipWithError("run through scripts/x11-session");
        return nullptr;
    }
    // Built on the first call and destroyed at exit. A start that failed is not tried again:
    // `ready` stays false and each later benchmark is skipped in turn.
    static Desktop shared;
    if (!shared.ready) {
        state.SkipWithError("the window manager did not list the bench clients");
        return nullptr;
    }
    return &shared;
}

// The facts a discovery reports, read the plain way: the root's lists with the monitors in one round
// trip, then every client's geometry, position, borders, owner, class, role, titles, state, type,
// desktop, opacity, attributes, transient-for, allowed actions and size hints in one batch.
std::size_t rawBatch(X11Connection& x) {
    xcb_connection_t* c = x.xcb();
    auto& e = x.ewmh();
    auto property = [&](xcb_window_t w, xcb_atom_t a, xcb_atom_t type, std::uint32_t longs) {
        return xcb_get_property(c, 0, w, a, type, 0, longs);
    };
    // The monitors and the five root properties are all asked for before the first reply is read.
    // Reading a reply after each request would cost six waits instead of one.
    auto monitors = xcb_randr_get_monitors(c, x.root(), 1);
    xcb_get_property_cookie_t rootCookies[5] = {
        property(x.root(), e._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1),
        property(x.root(), e._NET_CLIENT_LIST, XCB_ATOM_WINDOW, 1u << 16),
        property(x.root(), e._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, 1u << 16),
        property(x.root(), e._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 1),
        property(x.root(), e._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1)};
    std::free(xcb_randr_get_monitors_reply(c, monitors, nullptr));
    std::vector<xcb_window_t> clients;
    // Only the client list, at index 1, is used. The other replies are still fetched and freed,
    // because the batch must pay for receiving what a discovery receives. A null reply is passed
    // over, and freeing null does nothing.
    for (int i = 0; i < 5; ++i) {
        auto* reply = xcb_get_property_reply(c, rootCookies[i], nullptr);
        if (i == 1 && reply) {
            auto* ids = static_cast<xcb_window_t*>(xcb_get_property_value(reply));
            // The length is in bytes and a window id takes four, so 200 bytes make 50 clients. A
            // root without the property gives length 0 and an empty list, and then the second
            // batch asks nothing.
            clients.assign(ids, ids + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    // What is outstanding for one client. The cookies are kept so that all requests of all clients
    // can go out before any reply is waited for.
    struct Cookies {
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t at;
        xcb_res_query_client_ids_cookie_t owner;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t properties[14];
    };
    // Pairs of property and expected type, sent in this order. The server returns no data when the
    // type differs, which is why WM_NAME is asked for with any type: clients store it as STRING or
    // in another encoding.
    const xcb_atom_t atoms[14][2] = {
        {e._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL},     {e._NET_WM_PID, XCB_ATOM_CARDINAL},
        {XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING}, {XCB_ATOM_WM_CLASS, XCB_ATOM_STRING},
        {x.atoms().wmWindowRole, XCB_ATOM_STRING},     {e._NET_WM_NAME, x.atoms().utf8String},
        {XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY}, {e._NET_WM_STATE, XCB_ATOM_ATOM},
        {e._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM},        {e._NET_WM_DESKTOP, XCB_ATOM_CARDINAL},
        {x.atoms().windowOpacity, XCB_ATOM_CARDINAL},  {XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW},
        {e._NET_WM_ALLOWED_ACTIONS, XCB_ATOM_ATOM},    {XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS}};
    std::vector<Cookies> cookies(clients.size());
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const xcb_window_t w = clients[i];
        cookies[i].geometry = xcb_get_geometry(c, w);
        cookies[i].at = xcb_translate_coordinates(c, w, x.root(), 0, 0);
        xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        cookies[i].owner = xcb_res_query_client_ids(c, 1, &spec);
        cookies[i].attributes = xcb_get_window_attributes(c, w);
        // The length is counted in 32-bit units, so each property is read up to 4096 bytes. With
        // the four requests above this makes 18 for a client, or 900 for the 50 the desktop starts
        // with.
        for (int p = 0; p < 14; ++p)
            cookies[i].properties[p] = property(w, atoms[p][0], atoms[p][1], 1024);
    }
    xcb_flush(c);
    // Replies arrive in the order of the requests, so after the wait for the first one the rest
    // are mostly read from what has already come in. A window that closed meanwhile gives null,
    // which is freed like any other reply.
    for (auto& k : cookies) {
        std::free(xcb_get_geometry_reply(c, k.geometry, nullptr));
        std::free(xcb_translate_coordinates_reply(c, k.at, nullptr));
        std::free(xcb_res_query_client_ids_reply(c, k.owner, nullptr));
        std::free(xcb_get_window_attributes_reply(c, k.attributes, nullptr));
        for (auto cookie : k.properties)
            std::free(xcb_get_property_reply(c, cookie, nullptr));
    }
    return clients.size();
}

void BM_X11DiscoveryAgainstRawBatch(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    // Times are summed over the iterations and divided at the end. The counts and the number of
    // windows found are overwritten each time, so they describe the last iteration alone.
    double discovery = 0, raw = 0;
    x11test::ProtocolCount discoveryCount, rawCount;
    std::size_t found = 0;
    for (auto _ : state) {
        // A cold pass each time: the loop turns over once with nothing asked.
        d->loop->runFor(5ms);
        // The connection the backend sends its requests on. Counting starts just before the clock
        // and is read after it has stopped, so fetching the count is not part of the time.
        xcb_connection_t* requests = d->platform->desktop().requests().xcb();
        countProtocol(requests);
        auto start = std::chrono::steady_clock::now();
        auto windows = x11test::discoverOnLoop(*d->loop, *d->bundle, *d->service);
        discovery +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        discoveryCount = protocolCount(requests);
        found = windows ? windows->size() : 0;

        countProtocol(d->raw->xcb());
        start = std::chrono::steady_clock::now();
        // Keeps the compiler from dropping the call because its result is not used.
        benchmark::DoNotOptimize(rawBatch(*d->raw));
        raw += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        rawCount = protocolCount(d->raw->xcb());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["windows"] = static_cast<double>(found);
    state.counters["discovery_ms"] = discovery / n;
    state.counters["raw_ms"] = raw / n;
    // A ratio of the two sums, not a mean of ratios: 120 ms of discoveries against 80 ms of raw
    // batches gives 1.5, and one slow iteration weighs by its length.
    state.counters["ratio"] = discovery / raw;
    state.counters["roundtrips"] = static_cast<double>(discoveryCount.roundTrips);
    state.counters["requests"] = static_cast<double>(discoveryCount.requests);
    state.counters["raw_roundtrips"] = static_cast<double>(rawCount.roundTrips);
    state.counters["raw_requests"] = static_cast<double>(rawCount.requests);
}
// A fixed number of iterations also stops the library from running the function several times to
// find a number of its own, which would repeat the setup before the loop.
BENCHMARK(BM_X11DiscoveryAgainstRawBatch)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_X11MoveResizeAgainstRaw(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    Accessibility& ax = d->bundle->accessibility;
    // Two different windows, so that what one half does to its window gives no event that the
    // other half could take for its own. A ready desktop has at least 50 windows, so first and
    // last cannot be the same.
    const xcb_window_t backendWindow = d->windows.front(), rawWindow = d->windows.back();
    auto pid = readWindow(*d->raw, backendWindow, X11Fields::identity)->pid.value_or(0);
    const AXElement element = d->platform->desktop().windowElement(backendWindow);
    bool moved = false, resized = false;
    AXError error = AXError::failure;
    // The callback runs while the loop turns and writes the two flags through references, so they
    // are declared ahead of the observer. It only ever sets them; each iteration clears them.
    auto observer = ax.createObserver(
        pid,
        [&](AXElement, std::string_view n) {
            moved |= n == AXName::moved;
            resized |= n == AXName::resized;
        },
        error);
    observer->addNotification(element, AXName::moved);
    observer->addNotification(element, AXName::resized);
    observer->attach();
    // Without this mask on the window the server sends no ConfigureNotify to the plain connection,
    // and the wait in the loop below would have nothing to end it.
    const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(d->raw->xcb(), rawWindow, XCB_CW_EVENT_MASK, &structure);
    // Read once, before the clock: targets are frame rectangles while the event reports the client
    // area, so the borders are needed to convert between them.
    const FrameExtents extents = readWindow(*d->raw, rawWindow, X11Fields::geometry)->extents;
    double backend = 0, raw = 0;
    int missed = 0;
    bool flip = false;
    for (auto _ : state) {
        // The two targets differ in position and in size, so every iteration must bring both
        // notifications. With the same rectangle twice the window would not change and the wait
        // would run out.
        const Rect target = flip ? Rect(100, 120, 640, 400) : Rect(900, 500, 500, 300);
        flip = !flip;
        // Lets notifications left over from the previous iteration be delivered before the flags
        // are cleared; a late one would otherwise end the next wait too soon.
        d->loop->runFor(5ms);
        moved = resized = false;
        auto start = std::chrono::steady_clock::now();
        ax.setAttributeValue(element, AXName::position, target.origin);
        ax.setAttributeValue(element, AXName::size, target.size);
        // An iteration that times out still adds its full second to the backend's sum, so the mean
        // has to be read together with `missed`.
        if (!d->loop->runUntil([&] { return moved && resized; }, 1s))
            ++missed;
        backend +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

        start = std::chrono::steady_clock::now();
        requestPlaceFrame(*d->raw, rawWindow, target.origin, target.size, extents);
        // ConfigureNotify carries the size without the borders, so the frame size asked for is
        // converted before it is compared.
        const Size client = clientSizeFor(target.size, extents);
        for (bool done = false; !done;) {
            xcb_generic_event_t* event = xcb_wait_for_event(d->raw->xcb());
            if (!event)
                break;
            // The top bit marks events sent by another client. Window managers send such synthetic
            // ConfigureNotify events, so the bit is masked off and both kinds are accepted.
            if ((event->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY) {
                auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                // Only the size is compared. A manager may move and resize in separate steps, and
                // an event that still has the old size does not end the wait.
                done = configure->window == rawWindow && configure->width == client.width &&
                       configure->height == client.height;
            }
            std::free(event);
        }
        raw += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["backend_ms"] = backend / n;
    state.counters["raw_ms"] = raw / n;
    state.counters["ratio"] = backend / raw;
    state.counters["missed"] = missed;
}
BENCHMARK(BM_X11MoveResizeAgainstRaw)->Unit(benchmark::kMillisecond)->Iterations(40);

// A whole 32-bit image scaled to `width` on the CPU, each target pixel the mean of its source box.
std::vector<std::uint32_t> scaleOnCPU(const std::uint32_t* pixels, int width, int height, int stride,
                                      int target, int targetHeight) {
    // Pixels are packed one after another without row padding, unlike the source, whose rows are
    // `stride` bytes apart.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(target) * targetHeight);
    for (int ty = 0; ty < targetHeight; ++ty)
        for (int tx = 0; tx < target; ++tx) {
            // The source columns of a target pixel, rounded down at both ends so that neighbouring
            // boxes meet without gap or overlap: scaling 5 columns to 2 gives 0 to 2 and 2 to 5.
            // The lower bound of one column matters when enlarging: 2 columns to 4 would give an
            // empty box for the first pixel, and the mean would divide by zero.
            const int x0 = tx * width / target, x1 = std::max(x0 + 1, (tx + 1) * width / target);
            const int y0 = ty * height / targetHeight,
                      y1 = std::max(y0 + 1, (ty + 1) * height / targetHeight);
            std::uint64_t sum[4] = {};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    // The stride is in bytes and is divided by four to step over whole pixels,
                    // with any padding at the end of a row included.
                    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * (stride / 4) + x];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (8 * c)) & 0xFF;
                }
            const std::uint64_t n = static_cast<std::uint64_t>(x1 - x0) * (y1 - y0);
            std::uint32_t p = 0;
            for (int c = 0; c < 4; ++c)
                p |= static_cast<std::uint32_t>(sum[c] / n) << (8 * c);
            out[static_cast<std::size_t>(ty) * target + tx] = p;
        }
    return out;
}

void BM_X11CaptureTo720(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    // The size of the client window comes from the benchmark's two arguments. The pixels captured
    // later are those of the frame, which may be larger by its borders.
    const std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "+0+0";
    std::string program = "xlogo", bg = "-bg", colour = "red", g = "-geometry";
    char* argv[] = {program.data(), bg.data(), colour.data(), g.data(), const_cast<char*>(geometry.c_str()),
                    nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "xlogo", nullptr, nullptr, argv, environ) != 0) {
        state.SkipWithError("xlogo did not start");
        return;
    }
    // Looked up by the pid of the process just started, since the desktop is full of other
    // windows. It must also be viewable: a window that is not mapped has no image to read.
    xcb_window_t window = XCB_NONE;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (window == XCB_NONE && std::chrono::steady_clock::now() < deadline) {
        for (xcb_window_t w : readRootState(*d->raw).clients)
            if (auto info = readWindow(*d->raw, w, X11Fields::identity | X11Fields::status);
                info && info->pid == pid && info->viewable)
                window = w;
        std::this_thread::sleep_for(10ms);
    }
    // Turns the loop while the manager finishes framing the window and lets the backend take in
    // the new window's events before its frame is looked up.
    d->loop->runFor(300ms);
    // Capture works on the frame window, the direct child of the root, and not on the client
    // inside it. When there is none, as when the search above ran out of time, the program is
    // stopped and reaped before the benchmark is skipped.
    auto frame = readFrameWindows(*d->raw, {window}).front();
    if (!frame) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        state.SkipWithError("the xlogo window was not framed");
        return;
    }
    // The image is never enlarged, and the height follows the width, rounded down: a frame of
    // 1920x1080 gives 720x405, while one of 500x400 stays 500x400. Both halves use this same
    // target, so they produce images of equal size.
    const int targetWidth = std::min(720, frame->width);
    const int targetHeight = frame->height * targetWidth / frame->width;
    WindowCapture& capture = *d->bundle->capture;
    double backend = 0, cpu = 0;
    int failed = 0;
    xcb_connection_t* c = d->raw->xcb();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bool done = false;
        // The capture answers through the loop or at once; either way `done` ends the wait. An
        // empty image counts as failed, and so does a missing image in the CPU half, so `failed`
        // covers both.
        capture.capture(window, PixelSize{targetWidth, targetHeight}, [&](std::optional<WindowImage> image) {
            failed += image ? 0 : 1;
            done = true;
        });
        d->loop->runUntil([&] { return done; }, 2s);
        backend +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

        start = std::chrono::steady_clock::now();
        // A window has a pixmap of its own only while it is redirected, so naming the pixmap must
        // come after this request. Reading from it gives the whole frame even where other windows
        // cover it.
        xcb_composite_redirect_window(c, frame->window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        xcb_composite_name_window_pixmap(c, frame->window, pixmap);
        // The one wait of this half: it brings every pixel of the frame over the connection, at
        // four bytes each about 8 MB for 1920x1080. The plane mask with all bits set asks for all
        // planes.
        auto* whole = xcb_get_image_reply(c,
                                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0,
                                                        static_cast<std::uint16_t>(frame->width),
                                                        static_cast<std::uint16_t>(frame->height), ~0u),
                                          nullptr);
        // Dropped on each round, whether or not the image came. Unredirecting uses the same mode
        // as the redirect, since the server matches the two.
        xcb_free_pixmap(c, pixmap);
        xcb_composite_unredirect_window(c, frame->window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        if (whole) {
            // The server pads rows as it sees fit, so the bytes per row are worked out from the
            // length received and not from the width.
            const int stride = xcb_get_image_data_length(whole) / frame->height;
            auto scaled = scaleOnCPU(reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(whole)),
                                     frame->width, frame->height, stride, targetWidth, targetHeight);
            benchmark::DoNotOptimize(scaled.data());
            std::free(whole);
        } else {
            ++failed;
        }
        cpu += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["backend_xrender_ms"] = backend / n;
    state.counters["full_image_cpu_scale_ms"] = cpu / n;
    state.counters["failed"] = failed;
    // What keeping the window redirected holds in the server: its frame's pixmap at 32 bits a pixel.
    state.counters["redirected_KiB"] = static_cast<double>(frame->width) * frame->height * 4 / 1024;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}
BENCHMARK(BM_X11CaptureTo720)
    ->Args({500, 400})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
// The coordinator over the bench desktop's bundle, with recording ports.
struct CoordinatorRig {
    // Returns with a first window list published and the work it caused finished, or after the
    // timeouts. Four is the fewest windows that any user of this rig keeps on the desktop; those
    // that keep more and depend on the number wait for it themselves.
    explicit CoordinatorRig(Desktop& d) : program(*d.loop), dialogs(*d.loop) {
        coordinator = std::make_unique<AppCoordinator>(
            *d.bundle,
            AppPorts{program, settings,
                     [](AppCoordinator&) { return std::make_unique<testing::RecordingStatusMenu>(true); },
                     features, localizer, dialogs});
        coordinator->start();
        d.loop->runUntil([&] { return coordinator->windows.get().size() >= 4; }, 5s);
        settle(d);
    }
    ~CoordinatorRig() { coordinator->stop(); }

    // Until no refresh or placement is pending.
    void settle(Desktop& d) {
        d.loop->runUntil([&] { return !coordinator->busy.get() && !coordinator->refreshLoop().scheduled(); },
                         10s);
    }

    Localizer localizer;
    testing::RecordingProgramHost program;
    testing::RecordingSettingsHost settings;
    testing::RecordingFeatures features;
    testing::ScriptedDialogs dialogs;
    // Declared last and so destroyed first, ahead of the ports it was given. The rig's destructor
    // has already stopped it by then.
    std::unique_ptr<AppCoordinator> coordinator;
};

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// This process's CPU time, user and system.
double cpuSeconds() {
    // RUSAGE_SELF adds up every thread of this process but no child, so the X server, the bench
    // clients and xdotool stay out of the figure.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Puts the bench windows after the first `count` on desktop 1, where no discovery lists them.
void keepOnCurrentDesktop(Desktop& d, std::size_t count) {
    // Both groups get a request, not only the windows sent away: after a bench that kept 4, a call
    // with the full number brings the rest back. A count of 0 clears the desktop. The desktop
    // shown is taken to be 0.
    for (std::size_t i = 0; i < d.windows.size(); ++i)
        xcb_ewmh_request_change_wm_desktop(&d.raw->ewmh(), d.raw->screenNumber(), d.windows[i],
                                           i < count ? 0 : 1, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    d.raw->flush();
    // The manager answers no request of this kind, so it is given a fixed time to carry them out.
    std::this_thread::sleep_for(200ms);
}

void BM_X11CoordinatorRefresh(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    keepOnCurrentDesktop(*d, d->windows.size());
    CoordinatorRig rig(*d);
    double total = 0;
    std::size_t listed = 0;
    for (auto _ : state) {
        // The flag and the subscription are made anew each time, so only a list published in this
        // iteration ends the wait.
        bool published = false;
        auto subscription = rig.coordinator->windows.subscribe([&](const auto&) { published = true; });
        const auto start = std::chrono::steady_clock::now();
        rig.coordinator->requestRefresh(false);
        d->loop->runUntil([&] { return published; }, 5s);
        total += seconds(start);
        listed = rig.coordinator->windows.get().size();
        // Not part of the time: it lets whatever the refresh set off finish, so the next request
        // starts with nothing pending.
        rig.settle(*d);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["windows"] = static_cast<double>(listed);
    state.counters["refresh_ms"] = total / n * 1000;
    // The refresh time less a fixed 150 ms, the wait that the counter's name refers to: 190 ms is
    // reported as 40.
    state.counters["after_debounce_ms"] = total / n * 1000 - 150;
}
BENCHMARK(BM_X11CoordinatorRefresh)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_X11ActivateLatency(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    keepOnCurrentDesktop(*d, 4);
    CoordinatorRig rig(*d);
    // The active window is a property of the root, so the plain connection asks for the root's
    // property changes to learn of a new one without going through the backend.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(d->raw->xcb(), d->raw->root(), XCB_CW_EVENT_MASK, &rootEvents);
    d->raw->flush();
    double total = 0;
    int missed = 0;
    std::size_t turn = 0;
    for (auto _ : state) {
        // A copy, so that `target` stays valid while later refreshes publish new lists.
        const auto windows = rig.coordinator->windows.get();
        const ManagedWindow& target = windows[turn++ % windows.size()];
        xcb_window_t wanted = XCB_NONE;
        // The coordinator's windows and the X windows are matched by title, which works because
        // each bench client has its own. The read asks for the title only and is done before the
        // clock starts.
        for (xcb_window_t w : d->windows)
            if (auto info = readWindow(*d->raw, w, X11Fields::title); info && info->title == target.title)
                wanted = w;
        // A window that is already active would bring no property change and the wait would run
        // out, so this turn is passed over.
        if (readRootState(*d->raw).active == wanted)
            continue;
        // Throws away events from before this activation; an old change of the active window would
        // otherwise pass for the new one.
        while (xcb_generic_event_t* e = xcb_poll_for_event(d->raw->xcb()))
            std::free(e);
        const auto start = std::chrono::steady_clock::now();
        rig.coordinator->activate(target.id);
        bool changed = false;
        const bool reached = d->loop->runUntil(
            [&] {
                while (xcb_generic_event_t* e = xcb_poll_for_event(d->raw->xcb())) {
                    if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                        reinterpret_cast<xcb_property_notify_event_t*>(e)->atom ==
                            d->raw->ewmh()._NET_ACTIVE_WINDOW)
                        changed = true;
                    std::free(e);
                }
                // An event alone is not enough, as the manager may name another window or none on
                // the way, so the property is read again. The event is checked first, which saves
                // that read on turns of the loop where nothing has changed.
                return changed && readRootState(*d->raw).active == wanted;
            },
            2s);
        total += seconds(start);
        missed += reached ? 0 : 1;
        rig.settle(*d);
    }
    state.counters["activate_ms"] = total / static_cast<double>(state.iterations()) * 1000;
    state.counters["missed"] = missed;
}
BENCHMARK(BM_X11ActivateLatency)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_X11TileWindows(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    const auto count = static_cast<std::size_t>(state.range(0));
    keepOnCurrentDesktop(*d, count);
    CoordinatorRig rig(*d);
    double total = 0;
    bool flip = false;
    for (auto _ : state) {
        // Scatter them, then tile from scratch.
        for (std::size_t i = 0; i < count; ++i)
            requestPlaceFrame(*d->raw, d->windows[i],
                              Point{40.0 + 13.0 * i + (flip ? 300 : 0), 40.0 + 9.0 * i}, Size{320, 240},
                              readWindow(*d->raw, d->windows[i], X11Fields::geometry)->extents);
        // Moves the next scatter 300 to the right, so windows do not start two rounds from the
        // same place: window 3 starts at x 79, then at x 379.
        flip = !flip;
        std::this_thread::sleep_for(100ms);
        // The command is a toggle, so tiling is switched off first if the last round left it on;
        // the timed toggle then always switches it on.
        if (rig.coordinator->automatic.get())
            rig.coordinator->toggleTiling();
        rig.settle(*d);
        const auto start = std::chrono::steady_clock::now();
        rig.coordinator->toggleTiling();
        // Waits for the work to begin before waiting for its end. Settling straight away could
        // find the coordinator not yet busy and stop the clock before anything had moved.
        d->loop->runUntil([&] { return rig.coordinator->busy.get(); }, 2s);
        rig.settle(*d);
        total += seconds(start);
    }
    state.counters["windows"] = static_cast<double>(rig.coordinator->windows.get().size());
    state.counters["tile_ms"] = total / static_cast<double>(state.iterations()) * 1000;
}
BENCHMARK(BM_X11TileWindows)->Arg(4)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_X11HotKeyToTarget(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    keepOnCurrentDesktop(*d, 4);
    CoordinatorRig rig(*d);
    const xcb_window_t w = d->windows.front();
    double total = 0, tool = 0;
    int missed = 0;
    for (auto _ : state) {
        requestPlaceFrame(*d->raw, w, Point{900, 300}, Size{400, 300},
                          readWindow(*d->raw, w, X11Fields::geometry)->extents);
        requestActivate(*d->raw, w, XCB_NONE, std::nullopt, XCB_CURRENT_TIME);
        d->raw->flush();
        // The shortcut acts on the focused window, so the coordinator must know of one before the
        // key is pressed.
        d->loop->runUntil([&] { return rig.coordinator->focused.get().has_value(); }, 2s);
        rig.settle(*d);
        d->loop->runFor(300ms);
        // Started before the tool is spawned, so the time includes launching xdotool; the second
        // measurement below shows how much that is.
        auto start = std::chrono::steady_clock::now();
        pid_t pid = -1;
        const char* press[] = {"xdotool", "key", "ctrl+alt+Left", nullptr};
        posix_spawnp(&pid, "xdotool", nullptr, nullptr, const_cast<char* const*>(press), environ);
        const bool reached = d->loop->runUntil(
            [&] {
                // Each check reads the window from the server on the plain connection. The window
                // has arrived when its left edge is under 20 and its frame taller than 900, which
                // needs a screen taller than that; the starting frame, at x 900 and 300 tall,
                // meets neither.
                auto info = readWindow(*d->raw, w, X11Fields::geometry);
                return info && info->frame().minX() < 20 && info->frame().height() > 900;
            },
            3s);
        total += seconds(start);
        missed += reached ? 0 : 1;
        ::waitpid(pid, nullptr, 0);
        // The tool's own share: the same command on a key nobody holds.
        start = std::chrono::steady_clock::now();
        const char* idle[] = {"xdotool", "key", "shift", nullptr};
        posix_spawnp(&pid, "xdotool", nullptr, nullptr, const_cast<char* const*>(idle), environ);
        ::waitpid(pid, nullptr, 0);
        tool += seconds(start);
        rig.settle(*d);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["hotkey_to_target_ms"] = total / n * 1000;
    state.counters["xdotool_alone_ms"] = tool / n * 1000;
    state.counters["missed"] = missed;
}
BENCHMARK(BM_X11HotKeyToTarget)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_X11CoordinatorIdle(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    keepOnCurrentDesktop(*d, d->windows.size());
    CoordinatorRig rig(*d);
    double cpu = 0, wall = 0;
    // A single run of ten seconds in which nothing is asked of the coordinator. The result is in
    // milliseconds of processor time for each second of wall time, so 1000 would be one full core.
    for (auto _ : state) {
        const double before = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        d->loop->runFor(10s);
        cpu += cpuSeconds() - before;
        wall += seconds(start);
    }
    state.counters["idle_cpu_ms_per_s"] = cpu / wall * 1000;
    state.counters["windows"] = static_cast<double>(rig.coordinator->windows.get().size());
}
BENCHMARK(BM_X11CoordinatorIdle)->Unit(benchmark::kMillisecond)->Iterations(1);

// Real clients of their own (xlogo, xterm) on the current desktop, the bench clients sent to desktop 1;
// stopped by their pids at the end.
struct OwnClients {
    // Sends the bench windows away, starts each command, and waits until the manager lists the
    // bench windows and one more for each started process, such as 50 and 20 making 70.
    OwnClients(Desktop& session, const std::vector<std::vector<std::string>>& commands) : d(session) {
        keepOnCurrentDesktop(d, 0);
        for (const auto& command : commands) {
            std::vector<char*> argv;
            std::vector<std::string> copy = command;
            // The argument pointers lead into `copy`, which is complete before the first is taken
            // and lives until the spawn returns. The list must end with a null.
            for (std::string& argument : copy)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            pid_t pid = -1;
            if (posix_spawnp(&pid, argv.front(), nullptr, nullptr, argv.data(), environ) == 0)
                pids.push_back(pid);
        }
        const std::size_t wanted = d.windows.size() + pids.size();
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (readRootState(*d.raw).clients.size() < wanted && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        // Whatever is listed and was not among the bench windows belongs to the programs started
        // here.
        for (xcb_window_t w : readRootState(*d.raw).clients)
            if (std::find(d.windows.begin(), d.windows.end(), w) == d.windows.end())
                windows.push_back(w);
        std::this_thread::sleep_for(300ms);
    }
    ~OwnClients() {
        // All are signalled before any is waited for, so they end side by side. Waiting also reaps
        // them, which keeps their pids from lingering as ended processes.
        for (pid_t pid : pids)
            ::kill(pid, SIGTERM);
        for (pid_t pid : pids)
            ::waitpid(pid, nullptr, 0);
        // The bench clients back where the other figures expect them.
        keepOnCurrentDesktop(d, d.windows.size());
    }
    // Holds when one new window was found for each process, so every command given must open
    // exactly one window.
    bool ready() const { return windows.size() == pids.size(); }

    Desktop& d;
    std::vector<pid_t> pids;
    std::vector<xcb_window_t> windows;
};

// Scatters the windows so that the next placement moves and resizes each of them.
void scatter(Desktop& d, const std::vector<xcb_window_t>& windows, bool flip) {
    // A window that can no longer be read is passed over. The flip changes position and width:
    // window 2 goes to x 74 and width 320, or to x 374 and width 360.
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (auto info = readWindow(*d.raw, windows[i], X11Fields::geometry))
            requestPlaceFrame(*d.raw, windows[i], Point{40.0 + 17.0 * i + (flip ? 300 : 0), 40.0 + 11.0 * i},
                              Size{320.0 + (flip ? 40 : 0), 240}, info->extents);
    d.raw->flush();
    std::this_thread::sleep_for(100ms);
}

// Restoring a saved workspace of 20 xlogo windows (all running, so nothing is launched): two workspaces
// that give every window another position and size are restored in turn; the wall time runs from the
// command to the end of the placement batch, its settle waits included.
void BM_X11RestoreWorkspace(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    constexpr int count = 20;
    std::vector<std::vector<std::string>> commands;
    for (int i = 0; i < count; ++i)
        commands.push_back(
            {"xlogo", "-title", "Restore Logo " + std::to_string(i), "-geometry", "200x150+60+60"});
    OwnClients logos(*d, commands);
    if (!logos.ready()) {
        state.SkipWithError("the window manager did not list the xlogo clients");
        return;
    }
    // Declared after `logos`, so the coordinator is stopped before the programs whose windows it
    // manages are ended.
    CoordinatorRig rig(*d);
    d->loop->runUntil([&] { return rig.coordinator->windows.get().size() == count; }, 5s);
    const DisplayInfo display = rig.coordinator->displays.get().front();
    std::vector<Workspace> workspaces;
    for (int variant = 0; variant < 2; ++variant) {
        std::vector<WindowAssignment> assignments;
        int i = 0;
        for (const ManagedWindow& window : rig.coordinator->windows.get()) {
            // Places are fractions of the display, five columns by four rows. Window 7 falls in
            // column 2 and row 1, which is 0.4 and 0.25. The first variant fills its cell with 0.2
            // by 0.25; the second starts at 0.42 and takes 0.15 by 0.24, so switching between them
            // moves and resizes every window.
            const double column = (i % 5) / 5.0, row = (i / 5) / 4.0;
            const double shrink = variant == 0 ? 0.2 : 0.15;
            assignments.push_back(
                WindowAssignment{window.bundle, window.title, std::nullopt, display.id,
                                 Rect(column + (variant ? 0.02 : 0), row, shrink, 0.25 - 0.01 * variant)});
            ++i;
        }
        workspaces.push_back(Workspace::make("Bench " + std::to_string(variant), Tiling::grid, std::nullopt,
                                             std::move(assignments), rig.coordinator->displays.get()));
    }
    double total = 0;
    std::size_t turn = 0;
    std::string message;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The two workspaces take turns. Restoring the same one twice would find the windows
        // already in place and measure little.
        rig.coordinator->restore(workspaces[turn++ % 2]);
        rig.settle(*d);
        total += seconds(start);
        message = rig.coordinator->message.get();
    }
    state.counters["windows"] = static_cast<double>(rig.coordinator->windows.get().size());
    state.counters["restore_ms"] = total / static_cast<double>(state.iterations()) * 1000;
    // Judged by the coordinator's message after the last restore: it must begin with the full 20
    // and mention nothing skipped. The whole message is also shown as the label, to explain a 0
    // here.
    state.counters["all_placed"] = message.starts_with("20 ") && message.find("Skipped") == std::string::npos;
    state.SetLabel(message);
}
BENCHMARK(BM_X11RestoreWorkspace)->Unit(benchmark::kMillisecond)->Iterations(6);

// Stacking five windows (four xlogo, one xterm whose size steps make the alignment pass move the others)
// from scattered frames: wall time from the command to the end of the batch, and this process's CPU.
void BM_X11StackFive(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    std::vector<std::vector<std::string>> commands;
    for (int i = 0; i < 4; ++i)
        commands.push_back(
            {"xlogo", "-title", "Stack Logo " + std::to_string(i), "-geometry", "200x150+60+60"});
    commands.push_back({"xterm", "-fn", "fixed", "-title", "Stack Term", "-geometry", "60x15+300+300"});
    OwnClients clients(*d, commands);
    if (!clients.ready()) {
        state.SkipWithError("the window manager did not list the stack's clients");
        return;
    }
    CoordinatorRig rig(*d);
    d->loop->runUntil([&] { return rig.coordinator->windows.get().size() == 5; }, 5s);
    double wall = 0, cpu = 0;
    bool flip = false;
    int aligned = 0;
    for (auto _ : state) {
        // Settled before the clock starts, so the refresh that follows the scattering is not
        // counted as part of the stacking.
        scatter(*d, clients.windows, flip = !flip);
        rig.settle(*d);
        const double before = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        rig.coordinator->arrange(false, std::nullopt);
        rig.settle(*d);
        wall += seconds(start);
        cpu += cpuSeconds() - before;
        // Counts the rounds that ended with the message for all five windows, compared word for
        // word, so a change to its text must be made here too. With 8 iterations the counter reads
        // 8 when each one succeeded.
        aligned += rig.coordinator->message.get() == "5 windows aligned in the stack." ? 1 : 0;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["stack_ms"] = wall / n * 1000;
    state.counters["stack_cpu_ms"] = cpu / n * 1000;
    state.counters["aligned_runs"] = aligned;
}
BENCHMARK(BM_X11StackFive)->Unit(benchmark::kMillisecond)->Iterations(8);

// A left-button drag of 300 motions, 5 ms apart or as fast as xdotool sends them, watched by one monitor for
// the drag events: how many pointer queries the backend makes each second (the raw events carry no position),
// how many dragged events reach the monitor, and the processor time the backend spends meanwhile.
void BM_X11DragPointerQueries(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    std::size_t dragged = 0;
    // The callback holds a reference to `dragged`, so the monitor must be removed before this
    // function ends; the token is what removes it.
    const std::optional<EventMonitorToken> token = d->bundle->eventMonitors->addMonitor(
        eventMask(EventType::leftMouseDown) | eventMask(EventType::leftMouseUp) |
            eventMask(EventType::leftMouseDragged),
        [&](const MonitoredEvent& event) { dragged += event.type == EventType::leftMouseDragged ? 1 : 0; });
    if (!token) {
        state.SkipWithError("no mouse monitor");
        return;
    }
    // One xdotool process plays the whole drag from a single argument list, so no process start
    // falls between two motions.
    std::vector<std::string> words = {"xdotool", "mousemove", "1900", "1060", "mousedown", "1"};
    const std::string pause = state.range(0) == 0 ? "0" : "0.005";
    // One pixel down, then one up: 300 motions cancel out, so the pointer stays within a pixel of
    // its start and cannot stop at an edge of the screen, where a motion would change nothing.
    for (int i = 0; i < 300; ++i)
        words.insert(words.end(), {"mousemove_relative", "--", "0", i % 2 == 0 ? "1" : "-1", "sleep", pause});
    words.emplace_back("mouseup");
    words.emplace_back("1");
    std::vector<char*> argv;
    // Pointers are taken only once the last word is in, since a growing vector moves its strings
    // and would leave earlier pointers behind.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    xcb_connection_t* events = d->platform->desktop().requests().xcb();
    double wall = 0, cpu = 0;
    std::uint64_t queries = 0;
    std::size_t motions = 0;
    auto cpuNow = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    for (auto _ : state) {
        d->loop->runFor(200ms);
        dragged = 0;
        countProtocol(events);
        const double before = cpuNow();
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = -1;
        if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) {
            // The loop is left with a break and not a return, so the monitor is still removed
            // below.
            state.SkipWithError("xdotool did not start");
            break;
        }
        int status = 0;
        // Gone once waited for, or once something else reaped it.
        d->loop->runUntil([&] { return ::waitpid(pid, &status, WNOHANG) != 0; }, 20s);
        d->loop->runFor(50ms); // the last events
        cpu += cpuNow() - before;
        wall += seconds(start);
        // Each round trip on this connection is taken for one pointer query, so any other request
        // that waits for a reply during the drag would be counted with them.
        queries += protocolCount(events).roundTrips;
        motions += dragged;
    }
    d->bundle->eventMonitors->removeMonitor(*token);
    state.counters["pointer_queries_per_s"] = static_cast<double>(queries) / wall;
    state.counters["dragged_events_per_s"] = static_cast<double>(motions) / wall;
    state.counters["cpu_ms_per_s"] = cpu / wall * 1000;
    // Processor time shared over the dragged events: 0.03 s for 600 events is 50 microseconds
    // each. With no events the figure is 0 and nothing is divided.
    state.counters["us_per_dragged_event"] = motions ? cpu / static_cast<double>(motions) * 1e6 : 0;
}
BENCHMARK(BM_X11DragPointerQueries)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(2);

// A switcher panel that notes when it is told to open and when each window image arrives.
class TimedSwitcherView final : public SwitcherViewPort {
public:
    // Starts the record of a new opening: the image count goes back to zero, so waits on it
    // concern this opening only. The callback is dropped, since nothing is ever picked in this
    // panel.
    void open(const SwitcherPanelPlan& plan, std::function<void(int)>) override {
        opened = std::chrono::steady_clock::now();
        tiles = plan.tiles.size();
        thumbnails = 0;
    }
    void setSelected(int, bool) override {}
    void setThumbnail(int, const WindowImage&) override {
        lastThumbnail = std::chrono::steady_clock::now();
        // Counts calls, not different tiles: an image delivered twice for one tile counts twice.
        ++thumbnails;
    }
    void close() override {}

    // Empty until an opening has been seen; the shortcut measurement resets it first and then
    // waits for it to be filled.
    std::optional<std::chrono::steady_clock::time_point> opened;
    std::chrono::steady_clock::time_point lastThumbnail{};
    // Of the last opening.
    std::size_t tiles = 0;
    std::size_t thumbnails = 0;
};

// The coordinator with the real features over the backend's own capture, keyboard grab and icons.
struct SwitcherRig {
    // The constructor only starts the coordinator. The bench waits for the window list itself, as
    // the number of windows differs from run to run.
    explicit SwitcherRig(Desktop& d)
        : bundle(*d.bundle), program(*d.loop), dialogs(*d.loop),
          features(bundle, FeaturePanels{overlay, preview, view}, localizer) {
        coordinator = std::make_unique<AppCoordinator>(
            bundle,
            AppPorts{program, settings,
                     [](AppCoordinator&) { return std::make_unique<testing::RecordingStatusMenu>(true); },
                     features, localizer, dialogs});
        coordinator->start();
    }
    ~SwitcherRig() { coordinator->stop(); }

    WindowSwitcherController& switcher() {
        // The cast is to a reference, so if the features supply another kind of switcher it throws
        // instead of giving null.
        return dynamic_cast<WindowSwitcherController&>(coordinator->switcher());
    }

    // The rig's own copy of the desktop's bundle. It stands first and the features and coordinator
    // last, since these are built over the members above them and must be destroyed before them.
    Platform bundle;
    Localizer localizer;
    testing::RecordingProgramHost program;
    testing::RecordingSettingsHost settings;
    testing::ScriptedDialogs dialogs;
    testing::RecordingSnapOverlay overlay;
    testing::RecordingStackPreview preview;
    TimedSwitcherView view;
    PlatformFeatures features;
    std::unique_ptr<AppCoordinator> coordinator;
};

// Starts bench clients until the desktop has `count` windows, and lists them. The server serves about 250
// clients: past 200 windows, a client holds 50 of them.
bool growTo(Desktop& d, std::size_t count) {
    // Starts from the windows already there and never removes one: a smaller count starts nothing
    // and succeeds. From 50 to 200 it adds 150 clients of one window; from 200 to 500 it adds 6
    // clients of 50 windows.
    for (std::size_t i = d.windows.size(); i < count;) {
        const std::size_t windows = i < 200 ? 1 : std::min<std::size_t>(50, count - i);
        d.startClient("Bench " + std::to_string(i), static_cast<int>(windows));
        i += windows;
    }
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (readRootState(*d.raw).clients.size() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    d.windows = readRootState(*d.raw).clients;
    // The manager focuses each window as it maps, hundreds of them here: until it has done (the active
    // window held for 300 ms), its focus changes would fall into what is measured.
    xcb_window_t active = readRootState(*d.raw).active;
    auto held = std::chrono::steady_clock::now();
    // Each change of the active window begins the 300 ms again. If the focus never rests, the wait
    // is given up 10 seconds after the deadline and the bench goes on.
    while (std::chrono::steady_clock::now() - held < 300ms &&
           std::chrono::steady_clock::now() < deadline + 10s) {
        std::this_thread::sleep_for(20ms);
        const xcb_window_t now = readRootState(*d.raw).active;
        if (now != active) {
            active = now;
            held = std::chrono::steady_clock::now();
        }
    }
    return d.windows.size() >= count;
}

double residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    // The file gives sizes in pages, the total first and the resident part second. With pages of
    // 4096 bytes, 1000 resident pages are 4000 KiB. Where the file cannot be read the result is 0.
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024;
}

// Runs the tool and blocks until it has ended, so the loop handles nothing meanwhile. It returns
// the raw wait status, or -1 when the tool could not be started. The arguments are taken by value
// to have writable strings to point at.
int runTool(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// The switcher shortcut (Alt+Tab, pressed by xdotool) until the panel is told to open; until every
// window on this desktop has its image; the entries' collection alone (the window server's lists, then
// the pure collection); and the resident memory the process gains over 20 openings and closings.
void BM_X11SwitcherOpen(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    const auto count = static_cast<std::size_t>(state.range(0));
    // Also for 10 windows the desktop has at least its starting clients; the rest are sent to
    // desktop 1 below, not closed.
    if (!growTo(*d, std::max<std::size_t>(count, clientCount))) {
        state.SkipWithError("the window manager did not list the added clients");
        return;
    }
    keepOnCurrentDesktop(*d, count);
    SwitcherRig rig(*d);
    d->loop->runUntil([&] { return rig.coordinator->windows.get().size() >= count; }, 20s);
    d->loop->runUntil(
        [&] { return !rig.coordinator->busy.get() && !rig.coordinator->refreshLoop().scheduled(); }, 10s);
    // Without the full list, or without the permission the coordinator looks for, the switcher
    // would show something else than what the figures are meant to describe.
    if (rig.coordinator->windows.get().size() < count || !rig.coordinator->trusted.get()) {
        state.SkipWithError("the coordinator did not list the clients");
        return;
    }
    double hotKey = 0, tool = 0, show = 0, images = 0;
    int missed = 0;
    for (auto _ : state) {
        rig.view.opened.reset();
        auto start = std::chrono::steady_clock::now();
        // Alt is left held down, as a user holds it while choosing. The call returns only when
        // xdotool has ended, so the time to the opening contains the tool's own run, which is
        // measured at the end of the round.
        runTool({"xdotool", "keydown", "alt", "key", "Tab"});
        missed += d->loop->runUntil([&] { return rig.view.opened.has_value(); }, 5s) ? 0 : 1;
        if (rig.view.opened)
            hotKey += std::chrono::duration<double, std::milli>(*rig.view.opened - start).count();
        // Dismissed before Alt is released, so the release finds no open panel.
        rig.switcher().dismiss();
        runTool({"xdotool", "keyup", "alt"});
        d->loop->runFor(50ms);

        // Opened directly, without the key's way through the server and the tool.
        start = std::chrono::steady_clock::now();
        rig.switcher().show();
        show += seconds(start) * 1000;
        // The panel may have more tiles than this desktop has windows, and the wait is for the
        // images of those windows: with a count of 10 and 50 tiles it waits for 10. With fewer
        // tiles than the count it waits for the tiles there are.
        const std::size_t wanted = std::min(count, rig.view.tiles);
        missed += d->loop->runUntil([&] { return rig.view.thumbnails >= wanted; }, 10s) ? 0 : 1;
        // Measured to the arrival of the last image and not to the end of the wait, so the time
        // the loop takes to notice is left out.
        images += std::chrono::duration<double, std::milli>(rig.view.lastThumbnail - start).count();
        rig.switcher().dismiss();
        d->loop->runFor(50ms);

        // The release of a key that is not held changes nothing, so this is the price of starting
        // and ending the tool.
        start = std::chrono::steady_clock::now();
        runTool({"xdotool", "keyup", "shift"});
        tool += seconds(start) * 1000;
    }
    double lists = 0, collect = 0;
    constexpr int collections = 20;
    for (int i = 0; i < collections; ++i) {
        auto start = std::chrono::steady_clock::now();
        // The clock is split here: gathering the lists asks the window server and the coordinator,
        // while the collection after it works on those lists alone.
        SwitcherEntries::Sources sources;
        sources.windows = rig.coordinator->windows.get();
        sources.visible = WindowServer::visibleWindows(rig.bundle.windowList);
        sources.all = WindowServer::allWindows(rig.bundle.windowList);
        sources.applications = rig.coordinator->applicationsWithoutWindows({});
        lists += seconds(start) * 1000;
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(SwitcherEntries::collect(sources, rig.localizer));
        collect += seconds(start) * 1000;
    }
    constexpr int openings = 20;
    // Taken after the openings above, so memory that the first opening takes once and keeps is
    // already in it. What is gained from here on is the growth with each further opening.
    const double before = residentKiB();
    for (int i = 0; i < openings; ++i) {
        rig.switcher().show();
        const std::size_t wanted = std::min(count, rig.view.tiles);
        d->loop->runUntil([&] { return rig.view.thumbnails >= wanted; }, 10s);
        rig.switcher().dismiss();
        d->loop->runFor(20ms);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["windows"] = static_cast<double>(rig.coordinator->windows.get().size());
    state.counters["tiles"] = static_cast<double>(rig.view.tiles);
    state.counters["hotkey_to_open_ms"] = hotKey / n;
    state.counters["xdotool_alone_ms"] = tool / n;
    state.counters["show_ms"] = show / n;
    state.counters["all_images_ms"] = images / n;
    state.counters["lists_ms"] = lists / collections;
    state.counters["collect_ms"] = collect / collections;
    state.counters["KiB_per_opening"] = (residentKiB() - before) / openings;
    state.counters["missed"] = missed;
}
// Last: it adds clients the others do not expect.
BENCHMARK(BM_X11SwitcherOpen)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---------------------------------------------------------------------------------------------------
// Scale: 50, 200 and 500 clients of a process each, a retitling client at idle, raw batches beside the
// backend's reads. Each figure is the median of per-round values with the 10th and 90th percentiles as
// its spread. They run last: they add clients the others do not expect.

// System calls the backend makes, counted where libc answers them (the bench exports its symbols, so
// libxcb's calls land here first): reads of a socket that found nothing, and `kill(pid, 0)` probes.
std::atomic<std::uint64_t> emptyReads{0};
// Atomic because the hooks may be called on any thread. It only grows, so a measurement takes the
// difference of two readings.
std::atomic<std::uint64_t> processProbes{0};

// A middle value with the bounds of its spread. With no values all three are 0.
struct Spread {
    double median = 0, low = 0, high = 0;
};

Spread spreadOf(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    auto at = [&](double q) {
        // The position is rounded down and nothing is interpolated, so each result is a value that
        // was measured: of 15 sorted values, counted from 0, the median is 7, the low one is 1 and
        // the high one 12.
        return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
    };
    return Spread{at(0.5), at(0.1), at(0.9)};
}

// Writes three counters from one series: the median under the plain name, and the two bounds with
// `_p10` and `_p90` added.
void report(benchmark::State& state, const std::string& name, const std::vector<double>& values) {
    const Spread s = spreadOf(values);
    state.counters[name] = s.median;
    state.counters[name + "_p10"] = s.low;
    state.counters[name + "_p90"] = s.high;
}

double milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Forgets what earlier passes kept, where the backend keeps anything: the next discovery is cold.
void forgetPasses(Desktop& d) {
#if __has_include("platform/x11/X11PassMemory.hpp")
    // In a tree without that header the function does nothing, and a "cold" pass is then measured
    // like a warm one.
    d.platform->desktop().events().memory().clear();
#else
    (void)d;
#endif
}

// What the window list reports, read the plain way: the root's lists, then every client's geometry,
// position, borders, map state, state, desktop, titles, owner, type and opacity in one batch.
std::size_t rawListBatch(X11Connection& x) {
    // The same two steps as `rawBatch`, for fewer facts: root and monitors first, since the
    // clients must be known, and then everything about them at once.
    xcb_connection_t* c = x.xcb();
    auto& e = x.ewmh();
    auto property = [&](xcb_window_t w, xcb_atom_t a, xcb_atom_t type, std::uint32_t longs) {
        return xcb_get_property(c, 0, w, a, type, 0, longs);
    };
    auto monitors = xcb_randr_get_monitors(c, x.root(), 1);
    auto stackingCookie = property(x.root(), e._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW, 1u << 16);
    auto desktopCookie = property(x.root(), e._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
    std::free(xcb_randr_get_monitors_reply(c, monitors, nullptr));
    std::vector<xcb_window_t> clients;
    // A reply that failed leaves the list empty, and the function then returns 0 after asking
    // nothing about windows.
    if (auto* reply = xcb_get_property_reply(c, stackingCookie, nullptr)) {
        auto* ids = static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        clients.assign(ids, ids + xcb_get_property_value_length(reply) / 4);
        std::free(reply);
    }
    std::free(xcb_get_property_reply(c, desktopCookie, nullptr));
    struct Cookies {
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t at;
        xcb_res_query_client_ids_cookie_t owner;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t properties[7];
    };
    const xcb_atom_t atoms[7][2] = {
        {e._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL},     {e._NET_WM_STATE, XCB_ATOM_ATOM},
        {e._NET_WM_DESKTOP, XCB_ATOM_CARDINAL},        {e._NET_WM_NAME, x.atoms().utf8String},
        {XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY}, {e._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM},
        {x.atoms().windowOpacity, XCB_ATOM_CARDINAL}};
    std::vector<Cookies> cookies(clients.size());
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const xcb_window_t w = clients[i];
        cookies[i].geometry = xcb_get_geometry(c, w);
        cookies[i].at = xcb_translate_coordinates(c, w, x.root(), 0, 0);
        xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        cookies[i].owner = xcb_res_query_client_ids(c, 1, &spec);
        cookies[i].attributes = xcb_get_window_attributes(c, w);
        // Seven properties and the four requests above make 11 for a client, or 550 for 50
        // clients, against 18 each in `rawBatch`.
        for (int p = 0; p < 7; ++p)
            cookies[i].properties[p] = property(w, atoms[p][0], atoms[p][1], 1024);
    }
    xcb_flush(c);
    for (auto& k : cookies) {
        std::free(xcb_get_geometry_reply(c, k.geometry, nullptr));
        std::free(xcb_translate_coordinates_reply(c, k.at, nullptr));
        std::free(xcb_res_query_client_ids_reply(c, k.owner, nullptr));
        std::free(xcb_get_window_attributes_reply(c, k.attributes, nullptr));
        for (auto cookie : k.properties)
            std::free(xcb_get_property_reply(c, cookie, nullptr));
    }
    return clients.size();
}

// Discovery (running applications, then the service's discovery) beside the raw batch, each round: with
// what earlier passes kept ("warm", the steady state) and with it forgotten ("cold"); the visible window
// list beside a raw list batch; requests and round trips of each.
void BM_X11ScaleDiscovery(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    const auto count = static_cast<std::size_t>(state.range(0));
    if (!growTo(*d, count)) {
        state.SkipWithError("the window manager did not list the added clients");
        return;
    }
    keepOnCurrentDesktop(*d, count);
    xcb_connection_t* requests = d->platform->desktop().requests().xcb();
    std::vector<double> warm, cold, list, rawMs, rawListMs;
    x11test::ProtocolCount warmCount, coldCount, listCount, rawCount, rawListCount;
    std::size_t found = 0;
    // One discovery before the loop, so that the first warm measurement already finds what an
    // earlier pass kept. In later rounds the cold pass fills it again.
    x11test::discoverOnLoop(*d->loop, *d->bundle, *d->service);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(rawBatch(*d->raw));
        // Each round's discoveries are divided by this round's raw time, so a slow moment of the
        // machine weighs on both sides: 30 ms against 20 ms gives 1.5. The number of windows has
        // less effect on the ratio than on the times.
        const double raw = milliseconds(start);
        rawMs.push_back(raw);

        d->loop->runFor(5ms);
        countProtocol(requests);
        start = std::chrono::steady_clock::now();
        auto windows = x11test::discoverOnLoop(*d->loop, *d->bundle, *d->service);
        warm.push_back(milliseconds(start) / raw);
        warmCount = protocolCount(requests);
        found = windows ? windows->size() : 0;

        d->loop->runFor(5ms);
        // Placed after the loop has turned, so nothing handled in those 5 ms can fill the memory
        // again before the clock starts.
        forgetPasses(*d);
        countProtocol(requests);
        start = std::chrono::steady_clock::now();
        x11test::discoverOnLoop(*d->loop, *d->bundle, *d->service);
        cold.push_back(milliseconds(start) / raw);
        coldCount = protocolCount(requests);

        countProtocol(d->raw->xcb());
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(rawListBatch(*d->raw));
        const double rawList = milliseconds(start);
        rawListMs.push_back(rawList);
        rawListCount = protocolCount(d->raw->xcb());

        d->loop->runFor(5ms);
        countProtocol(requests);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(WindowServer::visibleWindows(d->bundle->windowList));
        list.push_back(milliseconds(start) / rawList);
        listCount = protocolCount(requests);

        // The requests of the raw batch are counted on a run of their own, outside any measured
        // time.
        countProtocol(d->raw->xcb());
        rawBatch(*d->raw);
        rawCount = protocolCount(d->raw->xcb());
    }
    state.counters["windows"] = static_cast<double>(found);
    report(state, "warm_ratio", warm);
    report(state, "cold_ratio", cold);
    report(state, "list_ratio", list);
    state.counters["raw_ms"] = spreadOf(rawMs).median;
    state.counters["raw_list_ms"] = spreadOf(rawListMs).median;
    state.counters["warm_requests"] = static_cast<double>(warmCount.requests);
    state.counters["warm_roundtrips"] = static_cast<double>(warmCount.roundTrips);
    state.counters["cold_requests"] = static_cast<double>(coldCount.requests);
    state.counters["cold_roundtrips"] = static_cast<double>(coldCount.roundTrips);
    state.counters["raw_requests"] = static_cast<double>(rawCount.requests);
    state.counters["raw_roundtrips"] = static_cast<double>(rawCount.roundTrips);
    state.counters["list_requests"] = static_cast<double>(listCount.requests);
    state.counters["raw_list_requests"] = static_cast<double>(rawListCount.requests);
}

// A desktop opened afresh, then its first discovery: wall and processor time, and the process probes it
// makes to forget the tokens of ended processes.
void BM_X11ScaleColdStart(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    const auto count = static_cast<std::size_t>(state.range(0));
    if (!growTo(*d, count)) {
        state.SkipWithError("the window manager did not list the added clients");
        return;
    }
    keepOnCurrentDesktop(*d, count);
    std::vector<double> wall, cpu, probes;
    std::size_t found = 0;
    for (auto _ : state) {
        const double cpuBefore = cpuSeconds();
        // The probe counter covers the whole process and is never reset, so the iteration takes
        // its value before and after.
        const std::uint64_t probesBefore = processProbes.load();
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        // A second platform beside the shared one, which stays open. It is opened and destroyed
        // with each iteration, after the service and bundle made from it, so no iteration inherits
        // what another has learned.
        auto platform = X11Platform::open(nullptr, d->log, error);
        if (!platform) {
            state.SkipWithError("cannot open the display");
            return;
        }
        Platform bundle = platform->bundle(*d->loop, *d->loop, d->parts.supplied());
        AccessibilityService service(bundle);
        auto windows = x11test::discoverOnLoop(*d->loop, bundle, service);
        wall.push_back(milliseconds(start));
        cpu.push_back((cpuSeconds() - cpuBefore) * 1000);
        probes.push_back(static_cast<double>(processProbes.load() - probesBefore));
        found = windows ? windows->size() : 0;
    }
    state.counters["windows"] = static_cast<double>(found);
    report(state, "wall_ms", wall);
    report(state, "cpu_ms", cpu);
    report(state, "kill_probes", probes);
}

// The coordinator at idle while one client retitles itself about nine times a second, as a shell or a
// progress display does: processor time per title change beyond the idle desktop's, the requests the
// backend makes per change, and the socket reads that found nothing.
void BM_X11ScaleRetitling(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    const auto count = static_cast<std::size_t>(state.range(0));
    if (!growTo(*d, count)) {
        state.SkipWithError("the window manager did not list the added clients");
        return;
    }
    keepOnCurrentDesktop(*d, count);
    CoordinatorRig rig(*d);
    d->loop->runUntil([&] { return rig.coordinator->windows.get().size() >= count; }, 20s);
    rig.settle(*d);
    const xcb_window_t retitled = d->windows.front();
    xcb_connection_t* requests = d->platform->desktop().requests().xcb();
    // The backend receives events on a connection apart from the one for requests, so the requests
    // on each are counted and reported separately.
    xcb_connection_t* events = d->platform->desktop().events().connection().xcb();
    constexpr int changes = 45;
    constexpr auto interval = 111ms;
    std::vector<double> perChange, idleRates;
    double requestsPerChange = 0, eventRequestsPerChange = 0, emptyPerChange = 0, idleEmptyPerSecond = 0;
    bool seen = false;
    for (auto _ : state) {
        double cpu = cpuSeconds();
        std::uint64_t empty = emptyReads.load();
        auto start = std::chrono::steady_clock::now();
        d->loop->runFor(3s);
        // The share of a core that the desktop uses with no title changing, measured anew in each
        // round and taken off the busy part below.
        const double idleRate =
            (cpuSeconds() - cpu) /
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        idleRates.push_back(idleRate * 1000);
        idleEmptyPerSecond = static_cast<double>(emptyReads.load() - empty) / 3;

        countProtocol(requests);
        countProtocol(events);
        cpu = cpuSeconds();
        empty = emptyReads.load();
        start = std::chrono::steady_clock::now();
        std::string title;
        for (int i = 0; i < changes; ++i) {
            // Each title differs from the one before it, so every write is a real change. The
            // plain connection writes the property in the client's stead, which the server allows,
            // and the backend is told of it as for any other change.
            title = "Progress " + std::to_string(i) + "%";
            xcb_change_property(d->raw->xcb(), XCB_PROP_MODE_REPLACE, retitled, XCB_ATOM_WM_NAME,
                                XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(title.size()), title.data());
            d->raw->flush();
            d->loop->runFor(interval);
        }
        // The last change's refresh too.
        d->loop->runFor(600ms);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // What the changes cost beyond idling: with 0.01 s of idle time a second over 5.6 s, 0.056
        // s is taken off. If 0.146 s were used, 0.09 s remains, or 2 ms for each of the 45
        // changes.
        const double busy = cpuSeconds() - cpu - idleRate * wall;
        perChange.push_back(busy / changes * 1000);
        requestsPerChange = static_cast<double>(protocolCount(requests).requests) / changes;
        eventRequestsPerChange = static_cast<double>(protocolCount(events).requests) / changes;
        emptyPerChange = static_cast<double>(emptyReads.load() - empty) / changes;
        const auto windows = rig.coordinator->windows.get();
        // Shows that the changes went all the way to the published list. It is set afresh each
        // round, so the counter tells of the last one.
        seen = std::any_of(windows.begin(), windows.end(),
                           [&](const ManagedWindow& w) { return w.title == title; });
    }
    state.counters["windows"] = static_cast<double>(rig.coordinator->windows.get().size());
    report(state, "cpu_ms_per_change", perChange);
    report(state, "idle_cpu_ms_per_s", idleRates);
    state.counters["requests_per_change"] = requestsPerChange;
    state.counters["event_requests_per_change"] = eventRequestsPerChange;
    state.counters["empty_reads_per_change"] = emptyPerChange;
    state.counters["idle_empty_reads_per_s"] = idleEmptyPerSecond;
    state.counters["last_title_seen"] = seen ? 1 : 0;
}

// Automatic tiling of every window on the desktop, from scattered frames: wall time and processor time,
// the latter per window.
void BM_X11ScaleTiling(benchmark::State& state) {
    Desktop* d = desktop(state);
    if (!d)
        return;
    const auto count = static_cast<std::size_t>(state.range(0));
    if (!growTo(*d, count)) {
        state.SkipWithError("the window manager did not list the added clients");
        return;
    }
    keepOnCurrentDesktop(*d, count);
    CoordinatorRig rig(*d);
    d->loop->runUntil([&] { return rig.coordinator->windows.get().size() >= count; }, 20s);
    rig.settle(*d);
    std::vector<double> wall, cpuPerWindow;
    bool flip = false;
    for (auto _ : state) {
        // The first `count` windows are those left on the current desktop; `growTo` has made sure
        // that the list is long enough.
        std::vector<xcb_window_t> shown(d->windows.begin(),
                                        d->windows.begin() + static_cast<std::ptrdiff_t>(count));
        scatter(*d, shown, flip);
        flip = !flip;
        if (rig.coordinator->automatic.get())
            rig.coordinator->toggleTiling();
        rig.settle(*d);
        const double cpu = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        rig.coordinator->toggleTiling();
        // As in the smaller tiling bench, the start of the work is awaited first, so that the long
        // wait after it cannot end before anything has begun.
        d->loop->runUntil([&] { return rig.coordinator->busy.get(); }, 2s);
        // Each window's placement waits for the manager: far longer than the rig's settle allows.
        d->loop->runUntil(
            [&] { return !rig.coordinator->busy.get() && !rig.coordinator->refreshLoop().scheduled(); },
            120s);
        wall.push_back(milliseconds(start));
        cpuPerWindow.push_back((cpuSeconds() - cpu) * 1000 / static_cast<double>(count));
    }
    state.counters["windows"] = static_cast<double>(rig.coordinator->windows.get().size());
    report(state, "wall_ms", wall);
    report(state, "cpu_ms_per_window", cpuPerWindow);
}

// Run in this order. The discovery at 500 leaves all its windows behind, so the runs at 50 after
// it have 50 on the current desktop and 450 on desktop 1.
BENCHMARK(BM_X11ScaleDiscovery)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_X11ScaleColdStart)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_X11ScaleRetitling)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_X11ScaleTiling)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
} // namespace quillmar

int main(int argc, char** argv) {
    // Checked before the benchmark library sees the arguments, so a client never starts any
    // benchmark. All four must be there: program, flag, title and window count.
    if (argc == 4 && std::strcmp(argv[1], "--bench-client") == 0)
        return quillmar::runClient(argv[2], std::atoi(argv[3]));
    // Clients are spawned from this without a search of PATH, so it must be a path that can be
    // opened from the current directory.
    quillmar::self = argv[0];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Counted system calls (see the scale benches): libxcb reads its sockets with recvmsg, or read.
extern "C" ssize_t recvmsg(int fd, struct msghdr* message, int flags) {
    using Next = ssize_t (*)(int, struct msghdr*, int);
    // Looked up on the first call and kept. RTLD_NEXT skips this definition and finds libc's;
    // asking for the name in the usual way would find this function again and recurse.
    static const Next next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, "recvmsg"));
    const ssize_t got = next(fd, message, flags);
    // Only a read that had nothing to give is counted, on any descriptor of the process; other
    // errors and the end of a stream are not. Counting leaves `errno` alone, so the caller sees
    // what libc set.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        ++quillmar::emptyReads;
    return got;
}

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
    using Next = ssize_t (*)(int, void*, size_t);
    static const Next next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, "read"));
    // This hook also serves the clients' wait on their standard input, in their own processes with
    // their own counter.
    const ssize_t got = next(fd, buffer, size);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        ++quillmar::emptyReads;
    return got;
}

extern "C" int kill(pid_t pid, int signal) {
    using Next = int (*)(pid_t, int);
    static const Next next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, "kill"));
    // Signal 0 sends nothing and only asks whether the process exists, so only such calls are
    // counted. The benches' own SIGTERM calls pass through this hook too and leave the counter as
    // it is.
    if (signal == 0)
        ++quillmar::processProbes;
    return next(pid, signal);
}
