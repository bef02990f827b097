// Waits for the next override-redirect window to be mapped (a panel of ours: a preview, a menu) and says
// which one and when, so a script can time how long after its own step a panel appeared.
//
//   quillmar_await_map SECONDS
//
// Prints "ready" once it listens, then "WINDOW NANOSECONDS" (the window id in hex and the wall-clock time
// it was mapped, comparable with `date +%s%N`) and exits 0; exits 1 when nothing is mapped in SECONDS.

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

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(argv[1]));
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Any number of clients may watch the root's children; only redirection is exclusive.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(connection,
                          xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask)),
        &std::free);
    if (error)
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);

    pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const std::int64_t now = wallClockNanoseconds();
            const bool panel = (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                               reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
            const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            std::free(event);
            if (panel) {
                std::printf("0x%x %lld\n", window, static_cast<long long>(now));
                xcb_disconnect(connection);
                return 0;
            }
        }
        if (xcb_connection_has_error(connection))
            return 2;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        poll(&descriptor, 1, static_cast<int>(left.count()));
    }
    xcb_disconnect(connection);
    return 1;
}
