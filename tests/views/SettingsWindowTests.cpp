#include "views/SettingsWindow.hpp"

#include "support/SimApp.hpp"
#include "views/SymbolIcon.hpp"
#include "views/ViewsTestApplication.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace quillmar::testing {
namespace {

// The coordinator of a simulated desktop hosting its settings in the real window.
struct Hosted {
    explicit Hosted(SimApp& s, MainMenuCommands menu = {})
        : window(s.sim.defaults, s.localizer, std::move(menu)),
          coordinator(s.sim.bundle(),
                      AppPorts{s.program, window,
                               [](AppCoordinator&) { return std::make_unique<RecordingStatusMenu>(true); },
                               s.features, s.localizer, s.dialogs}) {}

    QListWidget& sidebar() { return *window.window()->findChild<QListWidget*>(); }
    QStackedWidget& pages() { return *window.window()->findChild<QStackedWidget*>(); }
    QString header() {
        for (QLabel* label : window.window()->findChildren<QLabel*>())
            if (label->font().bold())
                return label->text();
        return {};
    }

    SettingsWindow window;
    AppCoordinator coordinator;
};

struct SettingsWindowViewTest : ::testing::Test, SimApp {
    SettingsWindowViewTest() { viewsTestApplication(); }
};

TEST_F(SettingsWindowViewTest, TheSidebarFollowsAndWritesTheSection) {
    Hosted hosted(*this);
    hosted.coordinator.showSettings(std::nullopt);
    ASSERT_TRUE(hosted.window.window());
    EXPECT_TRUE(hosted.window.isVisible());
    EXPECT_EQ(hosted.window.window()->windowTitle(), "Quillmar Settings");
    EXPECT_EQ(hosted.window.window()->minimumSize(), QSize(740, 510));
    QListWidget& sidebar = hosted.sidebar();
    ASSERT_EQ(sidebar.count(), 10);
    EXPECT_EQ(sidebar.item(2)->text(), "Tiling");
    EXPECT_EQ(sidebar.currentRow(), 0);

    sidebar.setCurrentRow(2); // the user picks "Tiling"
    EXPECT_EQ(hosted.coordinator.settingsSection.get(), SettingsSection::layouts);
    EXPECT_EQ(hosted.header(), "Tiling");
    EXPECT_EQ(hosted.pages().currentIndex(), 2);

    hosted.coordinator.showSettings(SettingsSection::about);
    EXPECT_EQ(sidebar.currentRow(), 9);
    EXPECT_EQ(hosted.header(), "About");

    // Clearing the selection keeps the section.
    sidebar.clearSelection();
    EXPECT_EQ(hosted.coordinator.settingsSection.get(), SettingsSection::about);
    EXPECT_TRUE(sidebar.item(9)->isSelected());
}

TEST_F(SettingsWindowViewTest, ClosingHidesTheSameWindowAndEndsARecording) {
    Hosted hosted(*this);
    hosted.coordinator.start();
    hosted.coordinator.showSettings(std::nullopt);
    QWidget* built = hosted.window.window();
    hosted.coordinator.setRecording(true);
    hosted.window.close();
    EXPECT_FALSE(hosted.window.isVisible());
    EXPECT_FALSE(hosted.coordinator.recordingShortcut);
    hosted.coordinator.showSettings(std::nullopt);
    EXPECT_EQ(hosted.window.window(), built);
    EXPECT_TRUE(hosted.window.isVisible());

    // A window-modal dialog is a sheet that keeps the window open when the program resigns active.
    EXPECT_FALSE(hosted.window.hasAttachedSheet());
    auto* sheet = new QDialog(built);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    EXPECT_TRUE(hosted.window.hasAttachedSheet());
    sheet->hide();
    hosted.coordinator.stop();
}

TEST_F(SettingsWindowViewTest, TheFrameIsSavedAndReplacesTheCentredOneNextTime) {
    QRect moved;
    {
        Hosted hosted(*this);
        hosted.coordinator.showSettings(std::nullopt);
        hosted.window.window()->setGeometry(120, 90, 900, 640);
        moved = hosted.window.window()->geometry();
        hosted.window.close();
    }
    EXPECT_TRUE(sim.defaults.data("Window Frame QuillmarSettings"));
    Hosted again(*this);
    again.coordinator.showSettings(std::nullopt);
    EXPECT_EQ(again.window.window()->geometry(), moved);

    // A damaged frame is ignored: the window stays centred at its first size.
    sim.defaults.setData("Window Frame QuillmarSettings", "not a frame");
    Hosted damaged(*this);
    damaged.coordinator.showSettings(std::nullopt);
    // 840 × 625 is the content's size: the menu bar inside the window comes on top.
    const QWidget* menuBar = damaged.window.window()->findChild<QMenuBar*>();
    ASSERT_TRUE(menuBar);
    EXPECT_GT(menuBar->sizeHint().height(), 0);
    EXPECT_EQ(damaged.window.window()->size(), QSize(840, 625 + menuBar->sizeHint().height()));
}

// Whether the selected row's band just inside its top edge holds the selection's text colour, as a
// focus ring drawn there does; the selection alone is the highlight colour through and through there.
bool ringed(QListWidget& list, int row) {
    const QImage drawn = list.viewport()->grab().toImage();
    const QRect band = list.visualItemRect(list.item(row));
    const QColor ring = list.palette().color(QPalette::HighlightedText);
    int near = 0;
    for (int x = band.left() + 40; x < band.right() - 4; ++x) // right of the icon and its text's start
        for (const int y : {band.top() + 2, band.top() + 3}) {
            const QColor pixel = drawn.pixelColor(x, y);
            if (std::abs(pixel.lightness() - ring.lightness()) < 40)
                ++near;
        }
    return near > band.width() / 2;
}

TEST_F(SettingsWindowViewTest, OpenedTheKeyboardStartsInTheSidebarWhereItsCurrentRowShowsIt) {
    Hosted hosted(*this);
    hosted.coordinator.showSettings(SettingsSection::snapping);
    QWidget& window = *hosted.window.window();
    QApplication::setActiveWindow(&window);
    QListWidget& sidebar = hosted.sidebar();
    EXPECT_EQ(window.focusWidget(), &sidebar);
    ASSERT_TRUE(sidebar.hasFocus());
    EXPECT_TRUE(ringed(sidebar, 1));

    // Elsewhere in the window, the row is only selected.
    auto* toggle = hosted.window.page(SettingsSection::snapping)->findChild<QCheckBox*>();
    ASSERT_TRUE(toggle);
    toggle->setFocus();
    ASSERT_FALSE(sidebar.hasFocus());
    EXPECT_FALSE(ringed(sidebar, 1));

    // Showing the open window again leaves the keyboard where the user is; reopened, it starts over.
    QWidget* elsewhere = window.focusWidget();
    hosted.coordinator.showSettings(std::nullopt);
    EXPECT_EQ(window.focusWidget(), elsewhere);
    hosted.window.close();
    hosted.coordinator.showSettings(std::nullopt);
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(window.focusWidget(), &sidebar);
}

// The largest share of the icon's visible pixels in one colour, as that colour.
QColor inkOf(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QRgb pixel = image.pixel(x, y); qAlpha(pixel) == 255)
                ++counts[pixel];
    if (counts.empty())
        return {};
    return QColor::fromRgb(std::max_element(counts.begin(), counts.end(), [](auto a, auto b) {
                               return a.second < b.second;
                           })->first);
}

TEST_F(SettingsWindowViewTest, GreySymbolsTakeTheSelectedTextColourAndColouredOnesKeepTheirColours) {
    const QColor selectedText = QApplication::palette().color(QPalette::HighlightedText);
    for (const char* name : {"gear", "keyboard", "circle.lefthalf.filled", "info.circle"}) {
        SCOPED_TRACE(name);
        const QIcon icon = symbolIcon(name);
        EXPECT_EQ(inkOf(icon.pixmap(32, 32, QIcon::Normal)), QColor(0x80, 0x80, 0x80));
        EXPECT_EQ(inkOf(icon.pixmap(32, 32, QIcon::Selected)), selectedText);
        EXPECT_EQ(inkOf(icon.pixmap(QSize(32, 32), 2.0, QIcon::Selected)), selectedText);
    }
    // A symbol in colours of its own keeps them.
    const QColor check = inkOf(symbolIcon("checkmark.circle.fill").pixmap(32, 32, QIcon::Selected));
    EXPECT_GT(check.green(), check.red() + 40);
}

} // namespace
} // namespace quillmar::testing
