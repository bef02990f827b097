#include "views/SwitcherPanel.hpp"

#include "views/FloatingPanel.hpp"
#include "views/PanelPixels.hpp"
#include "views/SwitcherPanelTile.hpp"
#include "views/ViewsTestApplication.hpp"

#include <QLabel>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

namespace quillmar::testing {
namespace {

struct SwitcherPanelTest : ::testing::Test {
    SwitcherPanelTest() { viewsTestApplication(); }

    // Two tiles of 240 × 187 side by side, the second selected, and the notice.
    static SwitcherPanelPlan plan() {
        SwitcherPanelPlan made;
        made.frame = Rect(100, 80, 530, 255);
        made.tileLayout = SwitcherTileLayout{Rect(8, 8, 224, 138.88), Rect(8, 150.88, 24, 24),
                                             Rect(38, 146.88, 194, 16), Rect(38, 163.88, 194, 15)};
        const AppIcon red{2, 2, std::vector<std::uint32_t>(4, 0xFFFF0000u), {}};
        made.tiles = {
            SwitcherTilePlan{Rect(20, 20, 240, 186.88), red, "Editor", "<b>Notes</b> & more", "Editor, Notes",
                             false},
            SwitcherTilePlan{Rect(270, 20, 240, 186.88), red, "Terminal", "Minimized — shell", "Terminal",
                             true},
        };
        made.notice = "Screen Recording is off, so thumbnails are app icons.";
        made.noticeFrame = Rect(20, 233, 490, 16);
        return made;
    }
};

TEST_F(SwitcherPanelTest, ThePanelShowsThePlanAsPlainTextAndNeverTakesTheFocus) {
    SwitcherPanel view([] { return true; });
    view.open(plan(), [](int) {});
    QWidget* panel = view.panel();
    ASSERT_TRUE(panel && panel->isVisible());
    EXPECT_EQ(panel->geometry(), qtGeometry(Rect(100, 80, 530, 255)));
    EXPECT_TRUE(panel->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(panel->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_NE(QGuiApplication::focusWindow(), panel->windowHandle());

    ASSERT_EQ(view.tiles().size(), 2u);
    SwitcherPanelTile& first = *view.tiles()[0];
    EXPECT_EQ(first.geometry(), QRect(20, 20, 240, 187));
    EXPECT_EQ(first.titleLabel().textFormat(), Qt::PlainText);
    EXPECT_EQ(first.titleLabel().text(), "<b>Notes</b> & more");
    EXPECT_EQ(first.applicationLabel().text(), "Editor");
    EXPECT_EQ(first.accessibleName(), "Editor, Notes");
    EXPECT_FALSE(first.isSelected());
    EXPECT_TRUE(view.tiles()[1]->isSelected());
    ASSERT_TRUE(view.notice());
    EXPECT_EQ(view.notice()->textFormat(), Qt::PlainText);

    view.close();
    EXPECT_EQ(view.panel(), nullptr);
    EXPECT_TRUE(view.tiles().empty());
    view.close();
}

TEST_F(SwitcherPanelTest, AMouseDownInATileReportsItsIndexAndTheSwitcherMayCloseThePanelInside) {
    SwitcherPanel view([] { return true; });
    std::vector<int> clicks;
    view.open(plan(), [&](int index) {
        clicks.push_back(index);
        view.close();
    });
    QWidget& panel = *view.panel();
    // Between the tiles: nothing.
    pressAt(panel, QPoint(265, 100));
    EXPECT_TRUE(clicks.empty());
    // On the second tile's title: the labels belong to the tile.
    pressAt(panel, QPoint(270 + 60, 20 + 170));
    EXPECT_EQ(clicks, std::vector<int>{1});
    EXPECT_EQ(view.panel(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The next opening builds a new panel.
    view.open(plan(), [&](int index) { clicks.push_back(index); });
    pressAt(*view.panel(), QPoint(30, 30));
    EXPECT_EQ(clicks, (std::vector<int>{1, 0}));
}

TEST_F(SwitcherPanelTest, ThumbnailsReplaceIconsAndTheSelectionIsDrawn) {
    SwitcherPanel view([] { return true; });
    view.open(plan(), [](int) {});
    view.setThumbnail(0, WindowImage::filled({400, 100}, 0xFF00FF00u));
    view.setThumbnail(7, WindowImage::filled({4, 4}, 0xFF0000FFu));
    view.setThumbnail(1, WindowImage{10, 10, 8, {}}); // malformed: the icon stays
    view.setSelected(0, true);
    view.setSelected(1, false);

    SwitcherPanelTile& first = *view.tiles()[0];
    SwitcherPanelTile& second = *view.tiles()[1];
    EXPECT_TRUE(first.hasThumbnail());
    EXPECT_FALSE(second.hasThumbnail());
    EXPECT_TRUE(first.isSelected());
    EXPECT_FALSE(second.isSelected());

    const QImage tile = rendered(first);
    // The 4:1 image fills the thumbnail area's width, centred: green in the middle, clear above it.
    EXPECT_EQ(opaqueColour(tile, QPoint(120, 77)), QColor(0, 255, 0));
    EXPECT_NE(opaqueColour(tile, QPoint(120, 12)), QColor(0, 255, 0));
    // Selected: the accent border along the tile's edge.
    EXPECT_EQ(opaqueColour(tile, QPoint(0, 90)), first.palette().color(QPalette::Highlight));
    // The other tile keeps the red icon, unscaled, in the middle of its thumbnail area.
    const QImage other = rendered(second);
    EXPECT_EQ(opaqueColour(other, QPoint(120, 77)), QColor(255, 0, 0));
    EXPECT_EQ(qAlpha(other.pixel(0, 90)), 0);
}

TEST_F(SwitcherPanelTest, AnIconTheDesktopCannotSupplyIsReplacedByOurOwn) {
    SwitcherPanelPlan named = plan();
    // Not in any theme: a bare session has no generic application icon either.
    named.tiles[0].icon = AppIcon{.name = "quillmar-test-no-such-icon"};
    SwitcherPanel view([] { return true; });
    view.open(named, [](int) {});

    const QImage tile = rendered(*view.tiles()[0]);
    // Something is drawn in the middle of the thumbnail area, where the icon stands unscaled.
    int drawn = 0;
    for (int y = 77 - 16; y < 77 + 16; ++y)
        for (int x = 120 - 16; x < 120 + 16; ++x)
            drawn += qAlpha(tile.pixel(x, y)) > 0 ? 1 : 0;
    EXPECT_GT(drawn, 0);
}

} // namespace
} // namespace quillmar::testing
