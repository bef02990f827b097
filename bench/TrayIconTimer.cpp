// Times a program's start to its tray icon on a live X server (scripts/measure-program):
//
//   quillmar_tray_timer TRAY_WINDOW COMMAND [ARG...]
//
// Starts COMMAND and prints its pid, then the milliseconds from the start to a new child of the tray
// host's window holding an embedded window ("embedded_ms"), and to the first paint inside it
// ("painted_ms": the child's pixels stop being one plain colour), with the processor time its threads
// had used by the embedding ("embedded_cpu_ms": less swayed by a busy machine than the wall clock).
// The command is left running.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <spawn.h>
#include <string>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

std::set<xcb_window_t> children(xcb_connection_t* c, xcb_window_t window) {
    std::set<xcb_window_t> result;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr),
                                       &std::free);
    if (!tree)
        return result;
    const xcb_window_t* list = xcb_query_tree_children(tree.get());
    result.insert(list, list + xcb_query_tree_children_length(tree.get()));
    return result;
}

void watchSubstructure(xcb_connection_t* c, xcb_window_t window) {
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
}

// Whether the window shows more than one colour: the tray's plain background until the icon is drawn.
bool painted(xcb_connection_t* c, xcb_window_t window) {
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr),
                                             &std::free);
    if (!geometry || geometry->width == 0 || geometry->height == 0)
        return false;
    Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
            nullptr),
        &std::free);
    if (!image) // not viewable yet
        return false;
    const std::uint8_t* data = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    if (length < 8 || image->depth != 24)
        return false;
    // 32 bits a pixel at depth 24: the fourth byte is padding.
    for (int i = 4; i + 3 < length; i += 4)
        if (std::memcmp(data, data + i, 3) != 0)
            return true;
    return false;
}

// The processor time all threads of `pid` have used so far, in milliseconds (the scheduler's own count,
// in nanoseconds, not the clock ticks of /proc/PID/stat).
double processorMilliseconds(pid_t pid) {
    double total = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double running = 0;
        if (schedstat >> running)
            total += running / 1e6;
    }
    return total;
}

double since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TRAY_WINDOW COMMAND [ARG...]\n", argv[0]);
        return 2;
    }
    const auto tray = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "tray timer: no X display\n");
        return 1;
    }
    watchSubstructure(c, tray);
    const std::set<xcb_window_t> before = children(c, tray);
    xcb_flush(c);

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::perror("tray timer: cannot start the command");
        return 1;
    }
    std::printf("pid %d\n", pid);
    std::fflush(stdout);

    // The tray makes a child (a socket) per icon and reparents the icon's window into it.
    std::set<xcb_window_t> sockets;
    xcb_window_t socket = XCB_NONE;
    while (since(start) < 20000) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (created->parent == tray && !before.contains(created->window)) {
                    sockets.insert(created->window);
                    watchSubstructure(c, created->window);
                }
            }
            std::free(event);
        }
        if (socket == XCB_NONE)
            for (const xcb_window_t candidate : sockets)
                if (!children(c, candidate).empty()) {
                    socket = candidate;
                    std::printf("embedded_ms %.1f\nembedded_cpu_ms %.1f\n", since(start),
                                processorMilliseconds(pid));
                    std::fflush(stdout);
                }
        if (socket != XCB_NONE && painted(c, socket)) {
            std::printf("painted_ms %.1f\n", since(start));
            xcb_disconnect(c);
            return 0;
        }
        xcb_flush(c);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::fprintf(stderr, "tray timer: no icon painted within 20 s\n");
    xcb_disconnect(c);
    return 1;
}
