// Another client's keyboard grab, as a screen locker takes it: asks ATTEMPTS times, spread over SECONDS,
// lets go after each grab it is given, and prints how many were given. Succeeds when all were.
//
//   quillmar_grab_keyboard ATTEMPTS SECONDS

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const int attempts = std::atoi(argv[1]);
    const double seconds = std::atof(argv[2]);
    if (attempts < 1 || seconds < 0)
        return 2;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto pause = std::chrono::duration<double>(attempts > 1 ? seconds / (attempts - 1) : 0);
    int given = 0;
    for (int i = 0; i < attempts; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(pause);
        xcb_grab_keyboard_reply_t* reply =
            xcb_grab_keyboard_reply(connection,
                                    xcb_grab_keyboard(connection, 0, root, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
            ++given;
            xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
            xcb_flush(connection);
        }
        std::free(reply);
    }
    std::printf("given %d of %d\n", given, attempts);
    xcb_disconnect(connection);
    return given == attempts ? 0 : 1;
}
