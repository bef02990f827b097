#include "services/SettingsStore.hpp"
#include "views/PopulatedSettings.hpp"
#include "views/Typing.hpp"
#include "views/settings/ApplicationsPage.hpp"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

struct SettingsShellTest : PopulatedSettings {
    // The section's page by its type; the pages declare no meta-object, so findChild cannot tell them
    // from any other widget.
    template <class Page>
    Page* sectionPage(SettingsSection section) {
        for (QWidget* widget : page(section).findChildren<QWidget*>())
            if (auto* found = dynamic_cast<Page*>(widget))
                return found;
        return nullptr;
    }
    // The label that shows `text`, when one is shown.
    QLabel* shown(const QString& text) const {
        for (QLabel* label : window->window()->findChildren<QLabel*>())
            if (label->text() == text && label->isVisibleTo(window->window()))
                return label;
        return nullptr;
    }
    // Rule editors anywhere in the window (by dynamic_cast, for the same reason).
    int ruleEditors() const {
        const auto widgets = window->window()->findChildren<QWidget*>();
        return static_cast<int>(std::count_if(widgets.begin(), widgets.end(), [](QWidget* widget) {
            return dynamic_cast<RuleEditor*>(widget) != nullptr;
        }));
    }
};

TEST_F(SettingsShellTest, TheBannerShowsTheMessageUntilDismissed) {
    AppCoordinator& app = open();
    QToolButton* dismiss = nullptr;
    for (QToolButton* button : window->window()->findChildren<QToolButton*>())
        if (button->accessibleName() == "Dismiss")
            dismiss = button;
    ASSERT_TRUE(dismiss);
    QWidget* banner = dismiss->parentWidget();
    app.message = std::string();
    settle();
    EXPECT_TRUE(banner->isHidden());

    app.message = "2 windows placed. <b>Not bold</b>";
    settle();
    EXPECT_FALSE(banner->isHidden());
    const auto texts = banner->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](QLabel* label) {
        return label->text() == "2 windows placed. <b>Not bold</b>" && label->textFormat() == Qt::PlainText;
    }));
    picture("banner");

    dismiss->click();
    EXPECT_EQ(app.message.get(), "");
    settle();
    EXPECT_TRUE(banner->isHidden());
}

// Once settings are not being saved, the window says so on a line of its own, without a Dismiss: a
// later status shows beside it, and dismissing that status leaves it.
TEST_F(SettingsShellTest, TheNoticeThatSettingsAreNotSavedOutlastsEveryStatus) {
    AppCoordinator& app = open();
    activateApp(openWindow(105, Rect(300, 300, 600, 400), "Draft"));
    sim.defaults.storeElsewhere(SettingsStore::key, "theirs");
    sim.defaults.refuseWrites(SettingsStore::otherVersionKey);
    app.updatePreferences([](Preferences& p) { p.gap = 17; });
    app.snap(Snap::left);
    settle();
    ASSERT_EQ(app.message.get(), "Window placed.");

    const QString notSaved =
        "Settings are not being saved: another program changed "
        "Quillmar.localConfiguration, and its version could not be backed up. Export your "
        "settings to keep them, then restart Quillmar, which loads that version.";
    QLabel* notice = shown(notSaved);
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->parentWidget()->findChildren<QToolButton*>().isEmpty());
    QLabel* status = shown("Window placed.");
    ASSERT_TRUE(status);
    picture("banner-not-saved");

    QToolButton* dismiss = status->parentWidget()->findChild<QToolButton*>();
    ASSERT_TRUE(dismiss);
    dismiss->click();
    settle();
    EXPECT_FALSE(shown("Window placed."));
    EXPECT_EQ(shown(notSaved), notice);
}

// A change the store refuses (a read-only folder) is said on the notice line, with the file, why and what
// to do, until a later change is saved.
TEST_F(SettingsShellTest, ARefusedSaveIsNoticedUntilAChangeIsSaved) {
    AppCoordinator& app = open();
    sim.defaults.refuseWrites(SettingsStore::key);
    app.updatePreferences([](Preferences& p) { p.gap = 17; });
    settle();
    const QString notSaved =
        "Settings could not be saved to Quillmar.localConfiguration: the folder is "
        "read-only. Make that folder writable or free some disk space; the next change is "
        "saved again.";
    QLabel* notice = shown(notSaved);
    ASSERT_TRUE(notice);
    picture("banner-refused");

    sim.defaults.allowWrites(SettingsStore::key);
    app.updatePreferences([](Preferences& p) { p.gap = 18; });
    settle();
    EXPECT_FALSE(notice->isVisibleTo(window->window()));
    EXPECT_EQ(SettingsStore(sim.defaults, sim.log).load().gap, 18);
}

TEST_F(SettingsShellTest, PagesAreBuiltWhenShownAndLetGoWhenTheWindowCloses) {
    open();
    const QPointer<QWidget> general = &page(SettingsSection::general);
    EXPECT_EQ(ruleEditors(), 0) << "Applications is not built yet";
    coordinator->showSettings(SettingsSection::applications);
    settle();
    const QPointer<QWidget> applications = &page(SettingsSection::applications);
    EXPECT_GT(ruleEditors(), 0);

    window->close();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(general);
    EXPECT_FALSE(applications);
    EXPECT_EQ(ruleEditors(), 0);

    coordinator->showSettings(std::nullopt); // the section last shown, built afresh
    settle();
    EXPECT_GT(ruleEditors(), 0);
}

TEST_F(SettingsShellTest, ALongListOfRulesBuildsTheEditorsInViewAndHandsThemOnAsItScrolls) {
    AppCoordinator& app = open(SettingsSection::applications);
    app.updatePreferences([](Preferences& p) {
        p.rules.clear();
        for (int r = 0; r < 1000; ++r) {
            PlacementRule rule;
            rule.bundle = "org.example.App" + std::to_string(r);
            p.rules.push_back(rule);
        }
    });
    settle();
    settle(); // the form's new height reaches the scroll area
    auto* rules = sectionPage<ApplicationsPage>(SettingsSection::applications);
    ASSERT_TRUE(rules);
    const auto rule = [&](std::size_t index) { return app.preferences().rules[index]; };
    const int built = ruleEditors();
    EXPECT_LE(built, 10);
    ASSERT_TRUE(rules->ruleEditor(rule(0).id));
    EXPECT_EQ(rules->ruleEditor(rule(0).id)->bundleField().text(), "org.example.App0");
    EXPECT_FALSE(rules->ruleEditor(rule(999).id));

    // To the end: the last rules get editors, which edit those rules.
    QScrollBar& scroll =
        *qobject_cast<QScrollArea*>(&page(SettingsSection::applications))->verticalScrollBar();
    scroll.setValue(scroll.maximum() - scroll.pageStep() / 2);
    settle();
    EXPECT_LE(ruleEditors(), 10); // those in view, and the first row that gave the height
    EXPECT_FALSE(rules->ruleEditor(rule(0).id));
    RuleEditor* last = rules->ruleEditor(rule(999).id);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->bundleField().text(), "org.example.App999");
    EXPECT_FALSE(last->moveUpButton().isHidden());
    QLineEdit& title = last->titleField();
    QApplication::setActiveWindow(window->window());
    title.setFocus();
    typeText(title, "Inbox");
    settle();
    EXPECT_EQ(rule(999).titleContains, "Inbox");

    // Back to the top, the editor being typed in stays with its rule and keeps the focus.
    scroll.setValue(0);
    settle();
    EXPECT_EQ(rules->ruleEditor(rule(999).id), last);
    EXPECT_TRUE(title.hasFocus());
    typeText(title, "!");
    settle();
    EXPECT_EQ(rule(999).titleContains, "Inbox!");
    EXPECT_EQ(rules->ruleEditor(rule(0).id)->titleField().text(), "");
    EXPECT_EQ(rule(0).titleContains, "");
}

TEST_F(SettingsShellTest, FormsArePaddedAndScrolledAndTheLayoutEditorIsNot) {
    open();
    for (const SettingsSection section : allCases<SettingsSection>()) {
        auto* scroll = qobject_cast<QScrollArea*>(&page(section));
        EXPECT_EQ(scroll != nullptr, section != SettingsSection::editor) << rawValue(section);
        if (scroll) {
            EXPECT_EQ(scroll->widget()->layout()->contentsMargins(), QMargins(8, 0, 8, 0));
        }
    }
}

} // namespace
} // namespace quillmar::testing
