#include "views/StatusMenuView.hpp"

#include "support/SimApp.hpp"
#include "views/ViewsTestApplication.hpp"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

struct StatusMenuViewTest : SimAppTest {
    StatusMenuViewTest() { viewsTestApplication(); }

    QAction* action(QMenu& within, const QString& text) {
        for (QAction* candidate : within.actions())
            if (candidate->text() == text)
                return candidate;
        return nullptr;
    }
};

TEST_F(StatusMenuViewTest, ShowingTwiceMakesOneIconAndHidingWithoutOneDoesNothing) {
    StatusMenuView view(make(), sim.desktop, program, localizer);
    view.setVisible(false);
    EXPECT_FALSE(view.iconCreated());
    view.setVisible(true);
    view.setVisible(true);
    EXPECT_TRUE(view.iconCreated());
    // The offscreen platform has no tray: the icon waits for one and is no way back to the settings yet.
    EXPECT_FALSE(view.hasItem());
    view.setVisible(false);
    EXPECT_FALSE(view.iconCreated());
}

TEST_F(StatusMenuViewTest, TheMenuIsRebuiltAtEachOpeningWithNamesAsPlainText) {
    start();
    app().updatePreferences(
        [](Preferences& p) { p.layouts = {CustomLayout::make("Code & Docs", std::nullopt, {}, 0, 0)}; });
    StatusMenuView view(app(), sim.desktop, program, localizer);
    view.menuWillOpen();
    QMenu& opened = view.menu();
    QAction* custom = action(opened, "Custom Layouts");
    ASSERT_TRUE(custom && custom->menu());
    EXPECT_TRUE(action(*custom->menu(), "Code && Docs"));
    QAction* automatic = action(opened, "Automatic Tiling");
    ASSERT_TRUE(automatic);
    EXPECT_TRUE(automatic->isCheckable());
    // Nothing to snap on an empty desktop: the submenu itself is disabled.
    EXPECT_FALSE(action(opened, "Snap Current Window")->isEnabled());

    // The next opening reads the state afresh and replaces every item.
    const auto before = opened.actions().size();
    sim.desktop.setTrusted(false);
    view.menuWillOpen();
    EXPECT_EQ(opened.actions().front()->text(), "Enable Accessibility…");
    EXPECT_EQ(opened.actions().size(), before + 2);
}

TEST_F(StatusMenuViewTest, ItemsRunTheirCommandsByTag) {
    start();
    StatusMenuView view(app(), sim.desktop, program, localizer);
    view.menuWillOpen();
    const int shows = settings.shows;
    action(view.menu(), "About Quillmar")->trigger();
    EXPECT_EQ(app().settingsSection.get(), SettingsSection::about);
    EXPECT_EQ(settings.shows, shows + 1);

    view.invoke(-1);
    view.invoke(100000);
    EXPECT_EQ(settings.shows, shows + 1);

    action(view.menu(), "Quit Quillmar")->trigger();
    EXPECT_EQ(program.terminations, 1);
}

TEST_F(StatusMenuViewTest, TheSwitcherOpensAMomentAfterTheMenuCloses) {
    start();
    StatusMenuView view(app(), sim.desktop, program, localizer);
    view.menuWillOpen();
    const auto shows = [&] { return features.switcher ? features.switcher->shows : 0; };
    // Measured from the choice, so that a loaded machine cannot make the wait look shorter than it is.
    QElapsedTimer clock;
    clock.start();
    action(view.menu(), "Window Switcher    Alt+Tab")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(shows(), 0);
    while (shows() == 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(shows(), 1);
    EXPECT_GE(clock.elapsed(), 150);
}

} // namespace
} // namespace quillmar::testing
