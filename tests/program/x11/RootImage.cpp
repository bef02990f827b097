// The screen as the X server holds it, in one image request on the root window, written as a binary PPM
// to standard output. Where windows of several visuals are shown (a translucent panel, a tray icon), xwd's
// picture does not follow a shaped window's shape: it shows the inside of the ring-shaped snap overlay
// black, while the server's own image shows the windows below it there.
//
//   quillmar_root_image > screen.ppm

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 2;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const int width = screen->width_in_pixels, height = screen->height_in_pixels;
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0u),
                            nullptr),
        &std::free);
    // The session's screens are 24 bits deep, 32 bits a pixel, blue in the lowest byte.
    if (!image || image->depth != 24 ||
        xcb_get_image_data_length(image.get()) < static_cast<int>(width * height * 4)) {
        std::fprintf(stderr, "quillmar_root_image: no 24-bit image of the root window\n");
        return 1;
    }
    std::printf("P6\n%d %d\n255\n", width, height);
    const std::uint8_t* data = xcb_get_image_data(image.get());
    for (int i = 0; i < width * height; ++i) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, data + static_cast<std::ptrdiff_t>(i) * 4, 4);
        const unsigned char rgb[] = {static_cast<unsigned char>(pixel >> 16),
                                     static_cast<unsigned char>(pixel >> 8),
                                     static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, 3, stdout);
    }
    xcb_disconnect(connection);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
