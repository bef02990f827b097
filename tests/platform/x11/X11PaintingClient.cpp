/*
 * Runs a separate process that shows one window and paints it late, partly or once, as its options
 * say. The constructor forks; the child opens its own connection, creates and maps the window, and
 * then answers exposures until it is killed. The destructor ends the child and waits for it, so
 * the process lives as long as the object.
 */
#include "X11PaintingClient.hpp"

#include <xcb/shape.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace quillmar::x11test {

namespace {

// Never returns into the forked copy of the caller: it ends by a signal, or by _exit once the
// connection fails, which skips the exit handlers inherited from the parent.
[[noreturn]] void paintUntilKilled(const PaintingOptions& o) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    // Values must stand in the order of their mask bits, and both background bits come before the
    // event mask. With no background pixmap the server leaves the old pixels until the fill.
    const std::uint32_t values[] = {o.background ? o.colour : std::uint32_t{XCB_BACK_PIXMAP_NONE},
                                    XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<std::int16_t>(o.x),
                      static_cast<std::int16_t>(o.y), static_cast<std::uint16_t>(o.width),
                      static_cast<std::uint16_t>(o.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual,
                      (o.background ? XCB_CW_BACK_PIXEL : XCB_CW_BACK_PIXMAP) | XCB_CW_EVENT_MASK, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(o.title.size()), o.title.data());
    // The place and size given by the user: every manager keeps them.
    std::uint32_t hints[18] = {1 | 2, 0, 0, 0, 0};
    hints[1] = static_cast<std::uint32_t>(o.x);
    hints[2] = static_cast<std::uint32_t>(o.y);
    hints[3] = static_cast<std::uint32_t>(o.width);
    hints[4] = static_cast<std::uint32_t>(o.height);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
    if (o.shaped) {
        const auto halfWidth = static_cast<std::uint16_t>(o.width / 2);
        const auto halfHeight = static_cast<std::uint16_t>(o.height / 2);
        // An L shape: at 200 by 100 the rectangles are 100 by 100 and 200 by 50, which leaves out
        // the bottom right quarter.
        const xcb_rectangle_t shape[] = {{0, 0, halfWidth, static_cast<std::uint16_t>(o.height)},
                                         {0, 0, static_cast<std::uint16_t>(o.width), halfHeight}};
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0,
                             2, shape);
    }
    xcb_window_t drawn = w;
    if (o.inChild) {
        drawn = xcb_generate_id(c);
        xcb_create_window(
            c, XCB_COPY_FROM_PARENT, drawn, w, 0, 0, static_cast<std::uint16_t>(o.width),
            static_cast<std::uint16_t>(o.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
            (o.background ? XCB_CW_BACK_PIXEL : XCB_CW_BACK_PIXMAP) | XCB_CW_EVENT_MASK, values);
        // A mapped child stays invisible until its parent is mapped, so both appear together.
        xcb_map_window(c, drawn);
    }
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, drawn, XCB_GC_FOREGROUND, &o.colour);
    xcb_map_window(c, w);
    xcb_flush(c);

    // Only the window it draws in answers its exposures.
    const auto exposes = [drawn](const xcb_generic_event_t* event) {
        return (event->response_type & 0x7F) == XCB_EXPOSE &&
               reinterpret_cast<const xcb_expose_event_t*>(event)->window == drawn;
    };
    bool painted = false;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        bool exposed = exposes(event);
        std::free(event);
        // One answer to the exposures that came together.
        while ((event = xcb_poll_for_queued_event(c))) {
            // This takes events already read from the connection and does not wait for more.
            exposed = exposed || exposes(event);
            std::free(event);
        }
        // Without repaints, the first fill is the last, and later exposures leave the area
        // unpainted.
        if (!exposed || (painted && !o.repaints))
            continue;
        std::this_thread::sleep_for(o.delay);
        // The fill starts at the left edge and covers the full height; fills scales the width
        // alone.
        const xcb_rectangle_t filled{0, 0, static_cast<std::uint16_t>(o.width * o.fills),
                                     static_cast<std::uint16_t>(o.height)};
        xcb_poly_fill_rectangle(c, drawn, gc, 1, &filled);
        xcb_flush(c);
        painted = true;
    }
    ::_exit(0);
}

} // namespace

PaintingClient::PaintingClient(const PaintingOptions& options) {
    pid_ = ::fork();
    if (pid_ == 0)
        paintUntilKilled(options);
}

PaintingClient::~PaintingClient() {
    // A failed fork leaves -1, and kill with -1 would signal every process this one may signal.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    // Waiting collects the ended child, which would otherwise remain as a zombie.
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

} // namespace quillmar::x11test
