#include "views/SettingsWindow.hpp"

#include "support/SimApp.hpp"
#include "views/ViewsTestApplication.hpp"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QStackedWidget>

#include <gtest/gtest.h>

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

} // namespace
} // namespace quillmar::testing
