/*
 * Drives the sections of the settings window through their own widgets over a simulated desktop,
 * and checks what reaches the preferences and what the widgets then show. A test opens the window
 * on a section, finds a widget by its text or row title, presses or moves it, and reads the
 * coordinator's values directly. What widgets show after a publish is read only once events have
 * run, mostly by way of settle(). Changes also go the other way: a test publishes a value or
 * alters the simulated desktop and expects the rows to follow without writing anything back.
 */
#include "views/PopulatedSettings.hpp"
#include "views/settings/RangeSetting.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace quillmar::testing {
namespace {

// Adds two things to the populated window: a count of preference saves, started when a test asks
// for it, and a search through a page whose rows exist only while in view.
struct SettingsSectionsTest : PopulatedSettings {
    // Every saved change of the preferences from here on.
    void countSaves(AppCoordinator& app) {
        // The tests count from zero after this call, so observing must not itself report the
        // present value: one update is expected to give exactly 1.
        saveCount = app.observePreferences([this](const Preferences&) { ++saves; });
    }
    int saves = 0;
    // Kept as a member so that the observation lasts beyond countSaves(). Members of the fixture
    // are destroyed before its base.
    Subscription saveCount;

    // The shown button with `text` on the Shortcuts page, scrolled into view: its rows are built only
    // for the commands in view. Null when no row shows it.
    QPushButton* shortcutButton(const QString& text) {
        QScrollBar& scroll =
            *qobject_cast<QScrollArea*>(&page(SettingsSection::shortcuts))->verticalScrollBar();
        // Half a page at a time, so a row cut off at the bottom of one position is further up in
        // the next. The minimum of 1 keeps the loop moving when the page step is 0 or 1.
        for (int value = 0;; value += std::max(1, scroll.pageStep() / 2)) {
            // The scroll bar clamps the value: with a maximum of 500 and a page step of 300 the
            // loop asks for 0, 150, 300, 450 and 600, and the last one lands on 500.
            scroll.setValue(value);
            settle();
            // Looked up afresh at each position, since scrolling changes which rows have buttons.
            for (QPushButton* button : page(SettingsSection::shortcuts).findChildren<QPushButton*>())
                if (button->text() == text && button->isVisible())
                    return button;
            // Tested after the search, so the very end is searched too, and a page that does not
            // scroll (maximum 0) is searched once.
            if (value >= scroll.maximum())
                return nullptr;
        }
    }
};

// Walks sections to leave pictures of them, then checks the two states that need a particular
// desktop: permissions withheld, and a shortcut that another program holds.
TEST_F(SettingsSectionsTest, EverySectionOverABusyDesktop) {
    open();
    for (const SettingsSection section :
         {SettingsSection::general, SettingsSection::snapping, SettingsSection::layouts,
          SettingsSection::shortcuts, SettingsSection::appearance, SettingsSection::about}) {
        coordinator->showSettings(section);
        picture("settings-" + std::string(rawValue(section)));
        // The whole form as well, for the sections taller than the window.
        auto* form = qobject_cast<QScrollArea*>(&page(section))->widget();
        // grab() renders the form widget itself rather than the scroll area's viewport, so the
        // parts scrolled out of sight are drawn as well.
        form->grab().save(artefacts() + "/form-" + QString::fromStdString(std::string(rawValue(section))) +
                          ".png");
    }
    // General without either permission, on a desktop with settings pages.
    sim.permissions.settingsPages = true;
    // The settings pages were switched on before these publishes, because it is a publish that
    // makes the section read the desktop again.
    coordinator->trusted = false;
    coordinator->screenCaptureGranted = false;
    coordinator->showSettings(SettingsSection::general);
    picture("settings-General-withheld");
    EXPECT_FALSE(find<QPushButton>(SettingsSection::general, "Request Accessibility")->isHidden());
    EXPECT_FALSE(find<QPushButton>(SettingsSection::general, "Open Accessibility Settings")->isHidden());
    // The desktop grants both (the published values above were set by hand): a press reads them again.
    find<QPushButton>(SettingsSection::general, "Check Permission")->click();
    EXPECT_TRUE(coordinator->trusted.get());
    EXPECT_TRUE(coordinator->screenCaptureGranted.get());
    coordinator->trusted = false;
    coordinator->screenCaptureGranted = false;

    // The held default binding shows its conflict on its row.
    coordinator->showSettings(SettingsSection::shortcuts);
    // Stops the test here when there is no conflict, since the next line dereferences the first
    // entry.
    ASSERT_FALSE(coordinator->shortcutErrors->empty());
    const std::string& problem = coordinator->shortcutErrors->begin()->second;
    EXPECT_EQ(problem, "Ctrl+Alt+P is taken by another program (often the window manager).");
    // The row has to carry the coordinator's message word for word, as the label is looked up by
    // that text.
    EXPECT_TRUE(find<QLabel>(SettingsSection::shortcuts, QString::fromStdString(problem)));
}

// Guards against a slider that answers a publish by storing its own nearest step: 0.12 would then
// change, and the save count would rise, without the user touching anything.
TEST_F(SettingsSectionsTest, APublishNeverRewritesAnOffGridValueAndEachStepWritesOnce) {
    AppCoordinator& app = open(SettingsSection::snapping);
    ASSERT_EQ(app.preferences().activationDelay, 0.12); // the default sits between two steps
    countSaves(app);
    app.updatePreferences([](Preferences& p) { p.thirds = true; });
    // Not a preference: it publishes and refreshes the section but must not add a save, so the
    // count below stays at the 1 from the update above.
    app.screenCaptureGranted = false;
    settle();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(app.preferences().activationDelay, 0.12);
    EXPECT_TRUE(find<QCheckBox>(SettingsSection::snapping, "Use thirds at screen edges")->isChecked());

    // The two "Preview delay" rows: the stack one moves, the drag one stays.
    QSlider* stackDelay = find<QSlider>(SettingsSection::snapping, "Preview delay", 1);
    ASSERT_TRUE(stackDelay);
    // triggerAction() moves the slider as a key or a click in its groove does. Going to the
    // minimum and one step up are two changes, so the count goes from 1 to 3.
    stackDelay->triggerAction(QAbstractSlider::SliderToMinimum);
    stackDelay->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(app.preferences().previewDelay, 0.1);
    EXPECT_EQ(app.preferences().activationDelay, 0.12);
    settle();
    // Counted again after the publish has come back to the slider: showing the stored value must
    // not save it a fourth time.
    EXPECT_EQ(saves, 3);
}

// The ends of the ranges as the sections offer them, each stored exactly.
TEST_F(SettingsSectionsTest, EachSliderReachesTheEndsOfItsRange) {
    // One end of one slider: where to find it, which way to push it, and the field and number that
    // must result.
    struct Case {
        SettingsSection section;
        const char* title;
        QAbstractSlider::SliderAction action;
        // A pointer to member, so that one loop can read a different field of the preferences for
        // each case.
        double Preferences::*value;
        double expected;
    };
    // The edge threshold goes to its maximum first and then to its minimum, so both moves cross
    // the range.
    const Case cases[] = {
        {SettingsSection::snapping, "Edge threshold", QAbstractSlider::SliderToMaximum,
         &Preferences::threshold, 65},
        {SettingsSection::snapping, "Edge threshold", QAbstractSlider::SliderToMinimum,
         &Preferences::threshold, 8},
        {SettingsSection::layouts, "Primary window width", QAbstractSlider::SliderToMinimum,
         &Preferences::ratio, 0.2},
        {SettingsSection::appearance, "Preview opacity", QAbstractSlider::SliderToMinimum,
         &Preferences::opacity, 0.08},
    };
    AppCoordinator& app = open();
    for (const Case& c : cases) {
        QSlider* slider = find<QSlider>(c.section, c.title);
        ASSERT_TRUE(slider) << c.title;
        slider->triggerAction(c.action);
        settle();
        // Compared without a tolerance: 0.2 and 0.08 must be stored as those very doubles, not as
        // a sum of steps that lands close by.
        EXPECT_EQ(app.preferences().*c.value, c.expected) << c.title;
    }
}

// Covers what the stack preview rows depend on: the capture permission for the set-up row, and the
// preview switch for both that row and the delay.
TEST_F(SettingsSectionsTest, SnappingRowsFollowPreviewsAndCaptureAndTheButtonOnlySwitchesSection) {
    AppCoordinator& app = open(SettingsSection::snapping);
    app.screenCaptureGranted = false;
    settle();
    auto* setUp = find<QPushButton>(SettingsSection::snapping, "Set Up Screen Recording in General");
    ASSERT_TRUE(setUp);
    // isHidden() tells only of the widget's own flag, and a button in a hidden row does not report
    // itself hidden, so the row is asked as well.
    EXPECT_FALSE(setUp->isHidden() || setUp->parentWidget()->isHidden());

    // A copy, to show that the button changes the section and no preference.
    const Preferences before = app.preferences();
    setUp->click();
    EXPECT_EQ(app.settingsSection.get(), SettingsSection::general);
    EXPECT_EQ(app.preferences(), before);

    find<QCheckBox>(SettingsSection::snapping, "Show a preview when hovering a visible strip")->click();
    settle();
    EXPECT_FALSE(app.preferences().stackPreviews);
    // Switching previews off hides the delay row but keeps its number for when they are switched
    // on again.
    EXPECT_EQ(app.preferences().previewDelay, before.previewDelay);
    EXPECT_TRUE(setUp->parentWidget()->isHidden());
    EXPECT_TRUE(find<QSlider>(SettingsSection::snapping, "Preview delay", 1)->parentWidget()->isHidden());

    QComboBox* modifier = find<QComboBox>(SettingsSection::snapping, "Required modifier");
    ASSERT_TRUE(modifier);
    EXPECT_EQ(modifier->itemText(1), "Alt");
    EXPECT_EQ(modifier->itemText(4), "Super");
    modifier->setCurrentIndex(0);
    // setCurrentIndex() alone does not send activated(), which Qt keeps for a choice made by the
    // user. The test emits it to stand for that choice.
    emit modifier->activated(0);
    EXPECT_EQ(app.preferences().dragModifier, DragModifier::none);
}

// The toggle must stay usable for switching off without trust, and must go back by itself when
// switching on is refused.
TEST_F(SettingsSectionsTest, TheTilingToggleSpringsBackWhenRefusedAndClearsTheForcedReflowWhenOff) {
    AppCoordinator& app = open(SettingsSection::layouts);
    auto* toggle = find<QCheckBox>(SettingsSection::layouts, "Arrange eligible windows automatically");
    ASSERT_TRUE(toggle);

    // With tiling off and no trust there is nothing the toggle could do, so it is disabled.
    app.trusted = false;
    settle();
    EXPECT_FALSE(toggle->isEnabled());
    app.automatic = true; // tiling still on: it can be switched off
    settle();
    EXPECT_TRUE(toggle->isEnabled());
    app.forceReflow = true;
    toggle->click();
    EXPECT_FALSE(app.automatic.get());
    EXPECT_FALSE(app.forceReflow);

    // Trust lost before the permission watch noticed: switching on is refused and the toggle shows
    // off again.
    sim.desktop.setTrusted(false);
    app.trusted = true;
    // Lets the toggle become enabled while the published trust still disagrees with the desktop,
    // which is the state the click has to meet.
    QApplication::processEvents();
    ASSERT_TRUE(toggle->isEnabled());
    toggle->click();
    settle();
    EXPECT_FALSE(app.automatic.get());
    // A checkbox flips itself when clicked, before the coordinator has answered. After a refusal
    // automatic is still false, so the section has to put the check mark back.
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(app.message.get(), app.permissionMessage());
}

// Each display has a picker of its own, found by the display's name. An override is an entry in
// displayLayouts, and following the default is the absence of one.
TEST_F(SettingsSectionsTest, PerDisplayPickersEditTheirOwnDisplay) {
    AppCoordinator& app = open(SettingsSection::layouts);
    // Copied, so the ids and names stay put while the test publishes changes.
    const std::vector<DisplayInfo> displays = app.displays.get();
    ASSERT_EQ(displays.size(), 3u);
    app.updatePreferences([&](Preferences& p) { p.displayLayouts[displays[1].id] = Tiling::monocle; });
    settle();
    QComboBox* second = find<QComboBox>(SettingsSection::layouts, QString::fromStdString(displays[1].name));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->currentText(), "Monocle");
    QComboBox* first = find<QComboBox>(SettingsSection::layouts, QString::fromStdString(displays[0].name));
    EXPECT_EQ(first->currentText(), "Use Default");

    // The first entry is "Use Default": choosing it must remove the display's entry, not store a
    // layout equal to the default.
    second->setCurrentIndex(0);
    emit second->activated(0);
    settle();
    EXPECT_FALSE(app.preferences().displayLayouts.contains(displays[1].id));
    EXPECT_EQ(second->currentText(), "Use Default");
    first->setCurrentIndex(3);
    emit first->activated(3);
    settle();
    EXPECT_EQ(app.preferences().displayLayouts.at(displays[0].id), Tiling::rows);
    // One entry in all: the second display's was removed and the first display's added, so neither
    // picker wrote to the other's display.
    EXPECT_EQ(app.preferences().displayLayouts.size(), 1u);
}

// Binds a workspace's shortcut, opens its recorder from the row, then resets twice to see that the
// second press stores the defaults again.
TEST_F(SettingsSectionsTest, ShortcutRowsRecordAndTheResetAlwaysStoresTheDefaults) {
    AppCoordinator& app = open(SettingsSection::shortcuts);
    // A copy taken before the updates below, which change the preferences it comes from.
    const Workspace writing = app.preferences().workspaces.front();
    const std::string restore = "workspace." + writing.id.uuidString();
    app.updatePreferences([&](Preferences& p) {
        p.shortcuts[restore] = Shortcut{18, 0x1800, "⌃⌥1"};
        // Comes after the insertion above, so there is at least one entry to erase.
        p.shortcuts.erase(p.shortcuts.begin());
    });
    settle();
    // The binding is stored with the label ⌃⌥1, but the row shows it in this desktop's key names.
    auto* bound = shortcutButton("Ctrl+Alt+1");
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->accessibleName(), "Edit Restore Writing shortcut");
    std::optional<ShortcutAction> recorded;
    // Declared after `recorded`, so it is destroyed before the variable its handler writes to.
    const Subscription watching =
        window->viewState().recording.subscribe([&](const auto& action) { recorded = action; });
    bound->click();
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->id, restore);
    EXPECT_EQ(recorded->title, "Restore Writing");

    countSaves(app);
    find<QPushButton>(SettingsSection::shortcuts, "Reset All Shortcuts to Defaults")->click();
    EXPECT_EQ(app.preferences().shortcuts, ShortcutAction::defaults());
    // The preferences already equal the defaults here. The press must store them all the same,
    // which makes 2 saves and not 1.
    find<QPushButton>(SettingsSection::shortcuts, "Reset All Shortcuts to Defaults")->click();
    EXPECT_EQ(saves, 2);
    settle();
    // Null only after the whole page has been scrolled through, so the binding is gone from every
    // row and not merely out of view.
    EXPECT_FALSE(shortcutButton("Ctrl+Alt+1"));
}

// The check mark follows what the login item reports after the click, not the click itself: a
// failure takes it back, and a pending approval leaves it on with a note.
TEST_F(SettingsSectionsTest, TheLoginToggleShowsWhatTheCoordinatorReadsBack) {
    AppCoordinator& app = open();
    auto* login = find<QCheckBox>(SettingsSection::general, "Launch at login");
    sim.loginItem.failure = "The autostart folder is read-only.";
    login->click();
    settle();
    // The click had checked the box. The failed registration must uncheck it again and leave a
    // message.
    EXPECT_FALSE(login->isChecked());
    EXPECT_FALSE(app.message->empty());

    sim.loginItem.failure.reset();
    sim.loginItem.approvalNeeded = true;
    login->click();
    settle();
    EXPECT_TRUE(login->isChecked());
    EXPECT_FALSE(find<QLabel>(SettingsSection::general,
                              "Approval is pending in your desktop's settings for programs started at login.")
                     ->isHidden());
}

TEST_F(SettingsSectionsTest, SettingsPagesAreOfferedOnlyWhereTheDesktopHasThem) {
    AppCoordinator& app = open();
    // From here on `open` names this button and hides the fixture's method, so the window has to
    // be opened on the line before.
    auto* open = find<QPushButton>(SettingsSection::general, "Open Screen Recording Settings");
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->isHidden());

    sim.permissions.settingsPages = true;
    app.trusted = true; // any publish re-reads the pages
    settle();
    EXPECT_FALSE(open->isHidden());
    open->click();
    // The press sends the user to another window, and the flag it sets is checked together with
    // the one page opened.
    EXPECT_TRUE(app.keepSettingsOpen);
    ASSERT_EQ(sim.desktop.openedURLs().size(), 1u);
}

TEST_F(SettingsSectionsTest, TheDockToggleIsOfferedOnlyWhereTheDesktopHasADock) {
    AppCoordinator& app = open();
    app.updatePreferences([](Preferences& p) { p.showDock = true; });
    settle();
    auto* dock = find<QCheckBox>(SettingsSection::general, "Show Dock icon");
    ASSERT_TRUE(dock);
    // The stored value is true while the row is hidden: the row depends on the desktop, never on
    // the preference.
    EXPECT_TRUE(dock->isHidden());
    EXPECT_TRUE(app.preferences().showDock); // kept as stored

    sim.permissions.dock = true;
    app.trusted = true; // any publish re-reads the desktop
    settle();
    EXPECT_FALSE(dock->isHidden());
    EXPECT_TRUE(dock->isChecked());
}

// The picker stores a tint by name. A stored name it does not offer must show as no choice and
// stay stored.
TEST_F(SettingsSectionsTest, AppearanceStoresTintNamesAndLeavesAnUnknownOneAlone) {
    AppCoordinator& app = open(SettingsSection::appearance);
    QComboBox* tint = find<QComboBox>(SettingsSection::appearance, "Preview color");
    ASSERT_TRUE(tint);
    tint->setCurrentIndex(1);
    emit tint->activated(1);
    EXPECT_EQ(app.preferences().overlayTint, "Blue");

    countSaves(app);
    app.updatePreferences([](Preferences& p) { p.overlayTint = "Red"; });
    settle();
    // -1 is Qt's index for no current entry. Falling back to the first entry would show a colour
    // that is not the stored one.
    EXPECT_EQ(tint->currentIndex(), -1);
    EXPECT_EQ(app.preferences().overlayTint, "Red");
    // The one save is the test's own update: clearing the picker's choice must not store anything.
    EXPECT_EQ(saves, 1);

    QComboBox* appearance = find<QComboBox>(SettingsSection::appearance, "App appearance");
    appearance->setCurrentIndex(2);
    emit appearance->activated(2);
    EXPECT_EQ(app.preferences().appearance, Appearance::dark);
}

// Every text a section shows: labels, buttons, group headers, placeholders, accessible names and
// picker entries of the widgets shown.
QStringList shownTexts(QWidget& page) {
    QStringList texts;
    for (QWidget* widget : page.findChildren<QWidget*>()) {
        // Asks whether the widget would show if the page did, so rows hidden by the section are
        // left out whether or not the page itself is on screen.
        if (!widget->isVisibleTo(&page))
            continue;
        // Often empty, which does no harm: an empty text contains none of the words searched for.
        texts << widget->accessibleName();
        // The checks are separate and not alternatives, since one widget can add several texts,
        // such as a button with both a label and an accessible name.
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            texts << group->title();
        if (auto* field = qobject_cast<QLineEdit*>(widget))
            texts << field->placeholderText();
        // Entries count even while the picker is closed, as the user reads them on opening it.
        if (auto* picker = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < picker->count(); ++i)
                texts << picker->itemText(i);
    }
    return texts;
}

// Reads through all the sections for words that do not belong on such a desktop, then turns the
// permissions back on to see that the groups return.
TEST_F(SettingsSectionsTest, ADesktopWithoutPermissionsOrMenuBarReadsInItsOwnWords) {
    // Set before the window opens, so the sections are built for this desktop from the start.
    sim.permissions.userGrants = false;
    AppCoordinator& app = open();
    const Preferences stored = app.preferences();
    // What names another platform's pieces, or sizes in its units.
    const char* foreign[] = {"menu bar",
                             "Menu Bar",
                             "Bundle identifier",
                             "Accessibility",
                             "Screen Recording",
                             "Check Permission",
                             "System Settings",
                             "Dock",
                             "macOS",
                             " pt"};
    for (const SettingsSection section : allCases<SettingsSection>()) {
        // Names the section in a failure, which otherwise shows only the offending text.
        SCOPED_TRACE(std::string(rawValue(section)));
        app.showSettings(section);
        settle();
        // The search is case sensitive, hence both spellings of the menu bar. The space in " pt"
        // lets it match "8 pt" but not "option" or "Accept".
        for (const QString& shown : shownTexts(page(section)))
            for (const char* word : foreign)
                EXPECT_FALSE(shown.contains(QLatin1String(word))) << shown.toStdString();
    }
    EXPECT_TRUE(find<QCheckBox>(SettingsSection::general, "Show tray icon"));
    EXPECT_TRUE(find<QLineEdit>(SettingsSection::applications, "Window class"));
    auto* gap =
        dynamic_cast<RangeSetting*>(find<QSlider>(SettingsSection::layouts, "Window gap")->parentWidget());
    ASSERT_TRUE(gap);
    EXPECT_EQ(gap->readout().text(), "8 px");
    // Visiting every section must not have changed a single preference.
    EXPECT_EQ(app.preferences(), stored);

    // Where the user grants them, the two groups are there with their checks.
    sim.permissions.userGrants = true;
    app.trusted = true; // any publish re-reads the desktop
    settle();
    for (const char* header : {"Accessibility", "Screen Recording"}) {
        QGroupBox* group = nullptr;
        for (QGroupBox* candidate : page(SettingsSection::general).findChildren<QGroupBox*>())
            if (candidate->title() == header)
                group = candidate;
        ASSERT_TRUE(group) << header;
        EXPECT_TRUE(group->isVisibleTo(&page(SettingsSection::general))) << header;
    }
    // The index counts from 0, so this asks for a second button of that name: one for each of the
    // two groups.
    EXPECT_TRUE(find<QPushButton>(SettingsSection::general, "Check Permission", 1));
}

// The columns in which two pictures of one size differ, first to last.
std::optional<std::pair<int, int>> changedColumns(const QImage& a, const QImage& b) {
    // Stays empty when the pictures are the same.
    std::optional<std::pair<int, int>> columns;
    for (int x = 0; x < a.width(); ++x)
        for (int y = 0; y < a.height(); ++y)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                // Keeps the first column found and moves the last one along: differences in
                // columns 4, 5 and 20 give {4, 20}. Unchanged columns in between are not reported.
                columns = std::pair{columns ? columns->first : x, x};
                // One differing pixel settles the column.
                break;
            }
    return columns;
}

// Finds where text and arrow are drawn by taking them away one after the other and comparing the
// pictures.
TEST_F(SettingsSectionsTest, MenuButtonsDrawTheirArrowBesideWhatTheyShowNotOverIt) {
    open();
    std::vector<std::pair<SettingsSection, QPushButton*>> buttons{
        {SettingsSection::applications, find<QPushButton>(SettingsSection::applications, "Running Apps")},
        {SettingsSection::windows, find<QPushButton>(SettingsSection::windows, "Actions")},
        {SettingsSection::workspaces, find<QPushButton>(SettingsSection::workspaces, "Actions")},
        {SettingsSection::editor, find<QPushButton>(SettingsSection::editor, "New Layout")},
    };
    // This button shows no text, so it is found by its accessible name instead.
    for (QPushButton* button : page(SettingsSection::editor).findChildren<QPushButton*>())
        if (button->accessibleName() == "Layout actions")
            buttons.emplace_back(SettingsSection::editor, button);
    // Five means that exactly one such button was added to the four above.
    ASSERT_EQ(buttons.size(), 5u);
    for (const auto& [section, button] : buttons) {
        ASSERT_TRUE(button && button->menu());
        const std::string name = button->text().isEmpty() ? "Layout actions" : button->text().toStdString();
        SCOPED_TRACE(name);
        coordinator->showSettings(section);
        settle();
        // Drawn whole; without its text and icon (the frame and the arrow); without its menu too (the
        // frame alone). The size stays: no layout runs between the pictures.
        const QImage whole = button->grab().toImage();
        const QString text = button->text();
        const QIcon icon = button->icon();
        // QPushButton does not own its menu, so the pointer stays valid while the button is
        // without it and can be set again.
        QMenu* opens = button->menu();
        button->setText(QString());
        button->setIcon(QIcon());
        const QImage arrowOnly = button->grab().toImage();
        button->setMenu(nullptr);
        const QImage frame = button->grab().toImage();
        // Put back before the checks, so a failed assertion does not leave the button bare.
        button->setMenu(opens);
        button->setIcon(icon);
        button->setText(text);
        const auto content = changedColumns(whole, arrowOnly);
        const auto arrow = changedColumns(arrowOnly, frame);
        // Either one is empty when taking that part away changed nothing, that is, when it was not
        // drawn at all.
        ASSERT_TRUE(content && arrow);
        // A clear gap between them, and the arrow inside the button.
        EXPECT_GT(arrow->first - content->second, 3) << content->second << " " << arrow->first;
        // In a picture 100 wide the arrow may reach column 97, which leaves the last two columns
        // to the frame.
        EXPECT_LT(arrow->second, whole.width() - 2);
    }
}

} // namespace
} // namespace quillmar::testing
