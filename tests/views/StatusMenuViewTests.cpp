#include "views/StatusMenuView.hpp"

#include "support/SimApp.hpp"
#include "views/ViewsTestApplication.hpp"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace quillmar::testing {
namespace {

struct StatusMenuViewTest : SimAppTest {
    StatusMenuViewTest() { viewsTestApplication(); }

    // The item with that title; a bound shortcut's label follows it after a tab.
    QAction* action(QMenu& within, const QString& title) {
        for (QAction* candidate : within.actions())
            if (candidate->text().section(QLatin1Char('\t'), 0, 0) == title)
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
    action(view.menu(), "Window Switcher")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(shows(), 0);
    while (shows() == 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(shows(), 1);
    EXPECT_GE(clock.elapsed(), 150);
}

TEST_F(StatusMenuViewTest, ShortcutLabelsStandInARightAlignedColumnAndAreNoShortcutsOfTheProgram) {
    start();
    StatusMenuView view(app(), sim.desktop, program, localizer);
    view.menuWillOpen();
    QMenu& opened = view.menu();
    QAction* switcher = action(opened, "Window Switcher");
    QAction* openSettings = action(opened, "Settings\u2026");
    ASSERT_TRUE(switcher && openSettings);
    EXPECT_EQ(switcher->text(), "Window Switcher\tAlt+Tab");
    EXPECT_EQ(openSettings->text(), "Settings\u2026\tCtrl+Alt+P");
    EXPECT_EQ(action(opened, "Quit Quillmar")->text(), "Quit Quillmar");
    for (QAction* item : opened.actions())
        EXPECT_TRUE(item->shortcut().isEmpty()) << item->text().toStdString();

    // As drawn, the labels stand in one column apart from the titles: they start at one place, or
    // end at one place where the style aligns them to the right, though the titles differ in length.
    opened.adjustSize();
    const QImage drawn = opened.grab().toImage();
    const auto label = [&](QAction* item) {
        const QRect row = opened.actionGeometry(item);
        // The row's background: its most frequent colour.
        std::map<QRgb, int> counts;
        for (int x = row.left(); x <= row.right(); ++x)
            ++counts[drawn.pixel(x, row.center().y())];
        const QColor paper(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                               return a.second < b.second;
                           })->first);
        std::vector<int> inked;
        for (int x = row.left() + 2; x < row.right() - 2; ++x)      // inside the menu's frame
            for (int y = row.top() + 3; y <= row.bottom() - 3; ++y) // clear of the frame and separators
                if (std::abs(drawn.pixelColor(x, y).lightness() - paper.lightness()) > 60) {
                    inked.push_back(x);
                    break;
                }
        // The label is the ink after the widest gap.
        std::pair<int, int> found{-1, -1};
        int widest = 0;
        for (std::size_t i = 1; i < inked.size(); ++i)
            if (inked[i] - inked[i - 1] > widest) {
                widest = inked[i] - inked[i - 1];
                found = {inked[i], inked.back()};
            }
        return found;
    };
    const auto [switcherStart, switcherEnd] = label(switcher);
    const auto [settingsStart, settingsEnd] = label(openSettings);
    EXPECT_GT(switcherStart, 0);
    EXPECT_TRUE(std::abs(switcherStart - settingsStart) <= 1 || std::abs(switcherEnd - settingsEnd) <= 1)
        << switcherStart << "–" << switcherEnd << " and " << settingsStart << "–" << settingsEnd;
}

} // namespace
} // namespace quillmar::testing
