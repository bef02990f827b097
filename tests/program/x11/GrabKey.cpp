// Another client's view of a key combination: grabs it on the root window, as any program with global
// shortcuts does, and answers whether the grab succeeded; with "hold" it keeps the grab until killed and
// prints "pressed" for every press of the combination that reaches it.
//
//   quillmar_grab_key KEYSYM(hex) MODIFIER-MASK [hold]

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t* codes =
        xcb_key_symbols_get_keycode(symbols, static_cast<xcb_keysym_t>(std::strtoul(argv[1], nullptr, 16)));
    if (!codes || codes[0] == XCB_NO_SYMBOL)
        return 2;
    const auto modifiers = static_cast<std::uint16_t>(std::strtoul(argv[2], nullptr, 0));
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_grab_key_checked(connection, 1, root, modifiers, codes[0],
                                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::free(codes);
    xcb_key_symbols_free(symbols);
    if (error) {
        std::printf("taken\n");
        std::free(error);
        return 1;
    }
    std::printf("grabbed\n");
    std::fflush(stdout);
    if (argc > 3 && std::strcmp(argv[3], "hold") == 0)
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
            if ((event->response_type & 0x7F) == XCB_KEY_PRESS) {
                std::printf("pressed\n");
                std::fflush(stdout);
            }
            std::free(event);
        }
    xcb_disconnect(connection);
    return 0;
}
