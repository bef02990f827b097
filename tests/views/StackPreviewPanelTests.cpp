/*
 * Checks a panel that shows a picture with a caption: the first show() must place both at the
 * frames of the layout, the second must replace the content, and hide() must take the panel off
 * the screen. Colours are sampled from a rendered image of the panel.
 */
#include "views/StackPreviewPanel.hpp"

#include "views/FloatingPanel.hpp"
#include "views/PanelPixels.hpp"
#include "views/ViewsTestApplication.hpp"

#include <QLabel>
#include <QWindow>

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

struct StackPreviewPanelTest : ::testing::Test {
    StackPreviewPanelTest() { viewsTestApplication(); }
};

TEST_F(StackPreviewPanelTest, TheImageAndThePlainCaptionShowAtTheirFramesWithoutTakingInput) {
    StackPreviewPanel preview([] { return true; });
    // Hiding is allowed before the first show.
    preview.hide();
    const StackPreview::PanelLayout layout{Rect(300, 120, 376, 78), Rect(8, 34, 360, 36),
                                           Rect(10, 12, 356, 18)};
    preview.show(WindowImage::filled({720, 72}, 0xFFFF0000u), "<i>Report</i> & notes", layout);

    QWidget& panel = preview.panel();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.geometry(), qtGeometry(Rect(300, 120, 376, 78)));
    const Qt::WindowFlags flags = panel.windowHandle()->flags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(preview.caption().textFormat(), Qt::PlainText);
    EXPECT_EQ(preview.caption().text(), "<i>Report</i> & notes");
    EXPECT_EQ(preview.caption().geometry(), QRect(10, 12, 356, 18));

    const QImage image = rendered(panel);
    // The picture covers x from 8 to 368 and y from 34 to 70, so (188, 52) is its centre, while
    // (188, 75) lies five points below it on the panel itself.
    EXPECT_EQ(opaqueColour(image, QPoint(188, 52)), QColor(255, 0, 0));
    EXPECT_NE(opaqueColour(image, QPoint(188, 75)), QColor(255, 0, 0));

    // A long title is cut at its end; showing again only changes the content.
    const std::string longTitle(400, 'x');
    preview.show(WindowImage::filled({10, 10}, 0xFF0000FFu), longTitle, layout);
    EXPECT_TRUE(preview.caption().text().endsWith(QChar(0x2026)));
    EXPECT_LE(preview.caption().fontMetrics().horizontalAdvance(preview.caption().text()), 356);
    preview.hide();
    EXPECT_FALSE(panel.isVisible());
}

} // namespace
} // namespace quillmar::testing
