// The snap overlay on a real X server without a compositing manager (scripts/x11-session): what reaches
// the screen, read back from the root window, not what the widget would render offscreen.

#include "services/ScreenSpace.hpp"
#include "views/FloatingPanel.hpp"
#include "views/SnapOverlayView.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace quillmar::testing {
namespace {

bool inPrivateSession() {
    const char* display = std::getenv("DISPLAY");
    const char* session = std::getenv("QUILLMAR_X11_SESSION");
    return display && session && *display && std::strcmp(display, session) == 0;
}

QApplication& application() {
    static int argc = 1;
    static char name[] = "quillmar_views_x11_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// A second client: the window the overlay lies over, and the reader of the screen's pixels.
class Desktop {
public:
    Desktop() : connection_(xcb_connect(nullptr, nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    }
    ~Desktop() { xcb_disconnect(connection_); }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // An unmanaged window filled with one colour (0xRRGGBB on the 24-bit screen of the session).
    void paint(int x, int y, int width, int height, std::uint32_t rgb) {
        const xcb_window_t window = xcb_generate_id(connection_);
        const std::uint32_t values[] = {rgb, 1};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root,
                          static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(connection_, window);
        sync();
    }

    // The colour on the screen at a root point, as 0xRRGGBB.
    std::uint32_t pixel(int x, int y) {
        const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root,
                                              static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 1,
                                              1, ~0u),
                                nullptr),
            &std::free);
        if (!image || xcb_get_image_data_length(image.get()) < 4)
            return 0xDEADBEEF;
        std::uint32_t value = 0;
        std::memcpy(&value, xcb_get_image_data(image.get()), 4);
        return value & 0xFFFFFF;
    }

private:
    void sync() {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_;
    xcb_screen_t* screen_ = nullptr;
};

// Runs Qt's loop until the predicate holds, for at most five seconds.
bool settles(const std::function<bool()>& predicate) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (predicate())
            return true;
    }
    return predicate();
}

bool near(std::uint32_t rgb, QColor colour) {
    const int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
              b = static_cast<int>(rgb & 0xFF);
    return std::abs(r - colour.red()) <= 8 && std::abs(g - colour.green()) <= 8 &&
           std::abs(b - colour.blue()) <= 8;
}

struct SnapOverlayOnX11 : ::testing::Test {
    void SetUp() override {
        if (!inPrivateSession())
            GTEST_SKIP() << "runs only inside scripts/x11-session";
        application();
    }
};

TEST_F(SnapOverlayOnX11, WithoutACompositingManagerTheWindowsBelowShowInsideTheBorder) {
    ASSERT_FALSE(desktopBlends()) << "the session is meant to run no compositing manager";
    Desktop desktop;
    constexpr std::uint32_t red = 0xFF0000;
    desktop.paint(0, 0, 1200, 1080, red);

    SnapOverlayView overlay;
    const QColor blue = tintColour(OverlayTint::blue);
    // The later shows move and resize the kept panel: the cut-out must follow it.
    for (const Rect global : {Rect(8, 36, 948, 1036), Rect(200, 150, 400, 300), Rect(300, 250, 600, 400)}) {
        SCOPED_TRACE(::testing::Message() << global.width() << "x" << global.height());
        overlay.show(
            SnapOverlayLook{ScreenSpace::mirrored(global, firstScreenTop()), OverlayTint::blue, 0.23, true});
        const int left = static_cast<int>(global.minX()), top = static_cast<int>(global.minY());
        const int midY = top + static_cast<int>(global.height()) / 2;
        // The border: 2 pixels inside the 1-pixel inset, half-way down the left and the right edge.
        const int right = left + static_cast<int>(global.width()) - 3;
        EXPECT_TRUE(settles([&] { return near(desktop.pixel(left + 2, midY), blue); }))
            << std::hex << desktop.pixel(left + 2, midY);
        EXPECT_TRUE(near(desktop.pixel(right, midY), blue)) << std::hex << desktop.pixel(right, midY);
        // Inside the border and in the rounded-off corner: the window below.
        EXPECT_EQ(desktop.pixel(left + static_cast<int>(global.width()) / 2, midY), red);
        EXPECT_EQ(desktop.pixel(left + 10, top + 10), red);
        EXPECT_EQ(desktop.pixel(left, top), red);
    }
    overlay.hide();
    EXPECT_TRUE(settles([&] { return desktop.pixel(302, 450) == red; }));
}

} // namespace
} // namespace quillmar::testing
