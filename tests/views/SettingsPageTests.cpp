/*
 * Exercises the base class of the settings pages and the keyed row list against a simulated
 * application. Changes in the coordinator only mark a page as stale, and one sync follows when the
 * event loop turns. Edits go the other way, into the coordinator's preferences, and are dropped
 * while a sync is running. Subscriptions count the saves, which separates a page that refreshed
 * from one that wrote.
 */
#include "views/settings/KeyedRows.hpp"
#include "views/settings/SettingsPage.hpp"

#include "support/SimApp.hpp"
#include "views/ViewsTestApplication.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

// A page that shows `thirds` in a toggle and counts its syncs; the toggle writes only when clicked.
class CountingPage final : public SettingsPage {
public:
    // The box must exist before syncNow(), which calls sync() at once and reads it. That call
    // belongs in this constructor: made from the base constructor, it would not reach this class's
    // override.
    explicit CountingPage(const SettingsContext& context) : SettingsPage(context) {
        box = toggle("Use thirds");
        addGroup("Drag to snap").addRow(box);
        // Qt emits `clicked` for a click but not for setChecked(), so a sync that changes the box
        // cannot come back as an edit.
        QObject::connect(box, &QCheckBox::clicked, this,
                         [this](bool on) { edit([on](Preferences& p) { p.thirds = on; }); });
        watch(coordinator().trusted);
        watchPreferences();
        syncNow();
    }
    void sync() override {
        ++syncs;
        syncChecked(*box, coordinator().preferences().thirds);
        if (writeWhileSyncing)
            edit([](Preferences& p) { p.gap = 99; });
    }
    QCheckBox* box;
    int syncs = 0;
    bool writeWhileSyncing = false;
};

struct SettingsPageTest : ::testing::Test, SimApp {
    SettingsPageTest() { viewsTestApplication(); }
    SettingsViewState state;
};

TEST_F(SettingsPageTest, NotificationsOfOneTurnBecomeOneSyncThatNeverWrites) {
    AppCoordinator& started = make();
    CountingPage page(SettingsContext{started, localizer, state});
    ASSERT_EQ(page.syncs, 1);
    int saves = 0;
    const Subscription counting = started.observePreferences([&](const Preferences&) { ++saves; });

    // Three changes from two watched sources fall within one turn and must leave a single sync
    // pending.
    started.trusted = true;
    started.trusted = false;
    started.updatePreferences([](Preferences& p) { p.thirds = true; });
    EXPECT_EQ(page.syncs, 1); // nothing inside the publishers
    EXPECT_TRUE(page.syncPending());
    page.writeWhileSyncing = true;
    QApplication::processEvents();
    EXPECT_EQ(page.syncs, 2);
    EXPECT_TRUE(page.box->isChecked());
    EXPECT_EQ(saves, 1); // neither the toggle's sync nor an edit inside sync() wrote
    EXPECT_EQ(started.preferences().gap, Preferences{}.gap);

    page.writeWhileSyncing = false;
    // The sync left the box checked, so the click clears it and stores false.
    page.box->click(); // the user's click writes once
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(started.preferences().thirds);
}

TEST_F(SettingsPageTest, EditsByIdLandOnTheRecordWithThatIdOrNowhere) {
    AppCoordinator& started = make();
    // The using-declarations make editById() and the base constructor usable from the test; this
    // page has no widgets to sync.
    struct Editor : SettingsPage {
        using SettingsPage::editById;
        using SettingsPage::SettingsPage;
        void sync() override {}
    } editor(SettingsContext{started, localizer, state});
    PlacementRule first, second;
    first.bundle = "a";
    second.bundle = "b";
    started.updatePreferences([&](Preferences& p) { p.rules = {first, second}; });
    int saves = 0;
    const Subscription counting = started.observePreferences([&](const Preferences&) { ++saves; });

    // The rules swap places between the edit's start and its landing: it follows the id.
    started.updatePreferences([&](Preferences& p) { std::swap(p.rules[0], p.rules[1]); });
    editor.editById(&Preferences::rules, second.id, [](PlacementRule& r) { r.bundle = "b2"; });
    EXPECT_EQ(started.preferences().rules[0].bundle, "b2");
    EXPECT_EQ(started.preferences().rules[1].bundle, "a");
    // One save is the swap, the other the edit.
    EXPECT_EQ(saves, 2);

    // After the swap the last rule is `first`, so this removes the very record that the next edit
    // names.
    started.updatePreferences([](Preferences& p) { p.rules.pop_back(); });
    editor.editById(&Preferences::rules, first.id, [](PlacementRule& r) { r.bundle = "gone"; });
    EXPECT_EQ(saves, 3); // a record that is gone gets no write
}

TEST_F(SettingsPageTest, RowsAreReconciledByIdKeepingTheirWidgetsAndFocus) {
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(new QWidget()); // a header the rows never touch
    // The second argument is the layout index of the first row: index 0 holds the header, which is
    // also why order() starts at 1.
    KeyedRows<int, QLineEdit> rows(*layout, 1);
    struct Item {
        int id;
        QString text;
    };
    int made = 0;
    const auto reconcile = [&](const std::vector<Item>& items) {
        rows.reconcile(
            items, [](const Item& item) { return item.id; },
            [&](const Item&) {
                ++made;
                return new QLineEdit();
            },
            [](QLineEdit& field, const Item& item) { syncText(field, item.text); });
    };
    const auto order = [&] {
        std::vector<QString> texts;
        for (int i = 1; i < layout->count(); ++i)
            texts.push_back(static_cast<QLineEdit*>(layout->itemAt(i)->widget())->text());
        return texts;
    };

    reconcile({{1, "one"}, {2, "two"}, {3, "three"}});
    host.show();
    QLineEdit* typing = rows.row(2);
    // A widget has focus only inside the active window, so the host is shown and activated first.
    QApplication::setActiveWindow(&host);
    typing->setFocus();
    typing->setCursorPosition(1);

    // Id 1 goes, 3 and 2 change places and 4 is new, so only one more field is made: 3 + 1 = 4.
    reconcile({{3, "three"}, {2, "two"}, {4, "four"}});
    EXPECT_EQ(made, 4);
    EXPECT_EQ(rows.row(2), typing);
    EXPECT_EQ(rows.row(1), nullptr);
    EXPECT_EQ(order(), (std::vector<QString>{"three", "two", "four"}));
    EXPECT_TRUE(typing->hasFocus());
    // QLineEdit::setText() moves the cursor to the end, so the cursor stays at 1 only if unchanged
    // text is left alone.
    EXPECT_EQ(typing->cursorPosition(), 1);

    // A repeated id gets a row per occurrence; dropping one keeps the other.
    reconcile({{2, "two"}, {2, "two"}});
    // The header plus two rows. The original field must be the one that survives when the list
    // shrinks to a single occurrence.
    EXPECT_EQ(layout->count(), 3);
    reconcile({{2, "two"}});
    EXPECT_EQ(rows.row(2), typing);
    EXPECT_EQ(layout->count(), 2);
}

} // namespace
} // namespace quillmar::testing
