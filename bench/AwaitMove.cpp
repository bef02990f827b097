// Waits until a window stands at or left of an x position on the screen and says when, so that the
// contenders section of scripts/bench can time a snap from its key to the window's arrival.
//
//   quillmar_await_move WINDOW MAX_X SECONDS
//
// Prints "ready" once it listens, then the wall-clock time of the arrival in nanoseconds (comparable
// with `date +%s%N`) and exits 0; exits 1 when the window has not arrived in SECONDS.

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::int64_t wallClockNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The window's left edge on the screen, or none when it cannot be read.
bool leftEdge(xcb_connection_t* c, xcb_window_t window, xcb_window_t root, int& x) {
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr),
        &std::free);
    if (!reply)
        return false;
    x = reply->dst_x;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4)
        return 2;
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    const int maxX = std::atoi(argv[2]);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(argv[3]));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The window manager moves the frame and tells the client where it went with a ConfigureNotify.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    int x = 0;
    if (!leftEdge(c, window, root, x))
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);

    pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        bool moved = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            moved = moved || (event->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY;
            std::free(event);
        }
        if (moved) {
            const std::int64_t now = wallClockNanoseconds();
            if (leftEdge(c, window, root, x) && x <= maxX) {
                std::printf("%lld\n", static_cast<long long>(now));
                xcb_disconnect(c);
                return 0;
            }
        }
        if (xcb_connection_has_error(c))
            return 2;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        poll(&descriptor, 1, static_cast<int>(left.count()));
    }
    xcb_disconnect(c);
    return 1;
}
