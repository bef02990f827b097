#include "views/SnapOverlayView.hpp"

#include "views/PanelPixels.hpp"
#include "views/ViewsTestApplication.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

struct SnapOverlayViewTest : ::testing::Test {
    SnapOverlayViewTest() { viewsTestApplication(); }

    static SnapOverlayLook look(bool fadeIn = false) {
        // In the platform's bottom-left space: 50 points above the first screen's bottom edge.
        return SnapOverlayLook{Rect(100, 50, 300, 200), OverlayTint::blue, 0.5, fadeIn};
    }
};

TEST_F(SnapOverlayViewTest, ThePanelTakesNoInputAndSitsOverTheFrameTurnedTopDown) {
    SnapOverlayView overlay([] { return true; });
    overlay.hide();
    EXPECT_EQ(overlay.panel(), nullptr);
    overlay.show(look());
    QWidget* panel = overlay.panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(panel->geometry(), QRect(screen.x() + 100, screen.y() + screen.height() - 250, 300, 200));
    const Qt::WindowFlags flags = panel->windowHandle()->flags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_NE(QGuiApplication::focusWindow(), panel->windowHandle());

    // The panel is kept: the next show moves it.
    SnapOverlayLook next = look();
    next.frame = Rect(0, 0, 200, 100);
    overlay.show(next);
    EXPECT_EQ(overlay.panel(), panel);
    EXPECT_EQ(panel->geometry().size(), QSize(200, 100));
    overlay.hide();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->windowOpacity(), 0.0);
}

TEST_F(SnapOverlayViewTest, ItPaintsTheTintedBorderAndTheFillOnlyWhereTheDesktopBlends) {
    const QColor blue(0x00, 0x7A, 0xFF);
    struct Case {
        bool blends;
        int borderAlpha;
        int fillAlpha;
    };
    for (const Case& c : {Case{true, 236, 128}, Case{false, 255, 0}}) {
        SCOPED_TRACE(c.blends ? "blending" : "no compositing manager");
        SnapOverlayView overlay([&] { return c.blends; });
        overlay.show(look());
        QWidget& panel = *overlay.panel();
        const QImage image = rendered(panel);

        // The shape is inset by a point, and its corners are rounded: the panel's corner stays clear.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(3, 3)), 0);
        // The border, 2 points wide inside the outline, on the left edge half-way down (over the fill
        // where there is one).
        const QColor border = QColor::fromRgba(image.pixel(2, 100));
        EXPECT_NEAR(border.alpha(), c.borderAlpha, 2);
        const QColor unpremultiplied = opaqueColour(image, QPoint(2, 100));
        EXPECT_NEAR(unpremultiplied.red(), blue.red(), 2);
        EXPECT_NEAR(unpremultiplied.green(), blue.green(), 2);
        EXPECT_NEAR(unpremultiplied.blue(), blue.blue(), 2);
        EXPECT_NEAR(qAlpha(image.pixel(150, 100)), c.fillAlpha, 2);
        // Without blending, only the border covers the windows below.
        EXPECT_EQ(panel.mask().contains(QPoint(150, 100)), false);
        EXPECT_EQ(panel.mask().isEmpty(), c.blends);
        EXPECT_EQ(panel.mask().contains(QPoint(2, 100)), !c.blends);
    }
}

TEST_F(SnapOverlayViewTest, AFadeStartsFromTransparentEachTimeAndOnlyWhereTheDesktopBlends) {
    struct Case {
        bool blends;
        bool fadeIn;
        double opacity;
    };
    for (const Case& c : {Case{true, true, 0}, Case{true, false, 1}, Case{false, true, 1}}) {
        SCOPED_TRACE(::testing::Message() << "blends " << c.blends << ", fade " << c.fadeIn);
        SnapOverlayView overlay([&] { return c.blends; });
        overlay.show(look(c.fadeIn));
        EXPECT_EQ(overlay.panel()->windowOpacity(), c.opacity);
        overlay.panel()->setWindowOpacity(0.5); // as if half-way through a fade
        overlay.show(look(c.fadeIn));
        EXPECT_EQ(overlay.panel()->windowOpacity(), c.opacity);
    }
}

} // namespace
} // namespace quillmar::testing
