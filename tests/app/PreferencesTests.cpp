/*
 * Checks what each change of a preference sets off: registering hot keys, presenting the program,
 * applying the appearance, asking for a reflow or cancelling the drag preview. It also checks when
 * the tray item or the settings window offers the way to the settings. Each table case builds its
 * own SimApp, saves a record before the start so that the coordinator loads it, and reads the
 * recording hosts afterwards.
 */
#include "app/RefreshLoop.hpp"
#include "services/SettingsStore.hpp"
#include "support/SimApp.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace quillmar::testing {
namespace {

// Counts of what the coordinator did, to compare before and after one change.
struct Effects {
    std::size_t registrations = 0; // hot-key unregistrations: every configure starts with one
    std::size_t presentations = 0;
    std::size_t appearances = 0;
    int previewCancels = 0;

    // The counts run from the start of the program, which already applies a policy, so only the
    // difference between two snapshots says anything about a change.
    static Effects of(SimApp& s) {
        return {s.sim.hotKeys.unregisterCount(), s.program.policies.size(), s.program.appearances.size(),
                s.features.drag->previewCancels};
    }
};

TEST(PreferencesObserver, EachChangeHasExactlyItsConsequences) {
    struct Case {
        const char* name;
        std::function<void(Preferences&)> stored; // before start
        std::function<void(Preferences&)> change;
        bool recording;
        bool registers, presents, appears, reflows, cancelsPreview;
    };
    const auto none = [](Preferences&) {};
    // The flags at the end of a row are, in order: recording, registers, presents, appears,
    // reflows, cancels the preview. "A binding" reads false, true, true, false, false, false: not
    // recording, the keys are registered and the program is presented once, nothing else.
    const std::vector<Case> cases{
        {"opacity", none, [](Preferences& p) { p.opacity = 0.5; }, false, false, false, false, false, false},
        {"opacity with drag-to-snap off", [](Preferences& p) { p.dragEnabled = false; },
         [](Preferences& p) { p.opacity = 0.5; }, false, false, false, false, false, true},
        {"a shortcut's label only", none, [](Preferences& p) { p.shortcuts.at("settings").label = "P"; },
         false, false, false, false, false, false},
        {"a binding", none,
         [](Preferences& p) {
             p.shortcuts["snap.Center"] = Shortcut{99, 0x1800, ""};
         },
         false, true, true, false, false, false},
        {"a binding while recording", none,
         [](Preferences& p) {
             // The same change as in the row above, but while a shortcut is being recorded it must
             // not touch the registered keys. It is still saved.
             p.shortcuts["snap.Center"] = Shortcut{99, 0x1800, ""};
         },
         true, false, false, false, false, false},
        {"the menu bar item", none, [](Preferences& p) { p.showMenu = false; }, false, false, true, false,
         false, false},
        {"the appearance", none, [](Preferences& p) { p.appearance = Appearance::dark; }, false, false, false,
         true, false, false},
        {"a rule", none, [](Preferences& p) { p.rules.push_back(PlacementRule{.bundle = "test.app100"}); },
         false, false, false, false, true, false},
        {"gap and margin", none,
         [](Preferences& p) {
             p.gap = 2;
             p.margin = 3;
         },
         false, false, false, false, true, false},
        {"the ratio", none, [](Preferences& p) { p.ratio = 0.5; }, false, false, false, false, true, false},
        {"a custom layout", none,
         [](Preferences& p) { p.layouts.push_back(CustomLayout::make("Mine", std::nullopt, {}, 0, 0)); },
         false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimApp s;
        Preferences stored;
        c.stored(stored);
        SettingsStore(s.sim.defaults, s.sim.log).save(stored);
        s.openWindow(100, Rect(10, 40, 600, 400));
        s.start();
        // Recording begins before the first snapshot, so whatever it does to the hot keys is not
        // counted as an effect of the change.
        if (c.recording)
            s.app().setRecording(true);
        const Effects before = Effects::of(s);

        s.app().updatePreferences(c.change);

        const Effects after = Effects::of(s);
        // A second store over the same defaults sees the change before the loop has run, so saving
        // is immediate and applies to every row, also those without any other effect.
        EXPECT_EQ(SettingsStore(s.sim.defaults, s.sim.log).load(), s.app().preferences());
        // Asks only whether there were new unregistrations, while the effects below must come
        // exactly once or not at all.
        EXPECT_EQ(after.registrations > before.registrations, c.registers);
        EXPECT_EQ(after.presentations - before.presentations, c.presents ? 1u : 0u);
        EXPECT_EQ(after.appearances - before.appearances, c.appears ? 1u : 0u);
        // Has to be read before the loop runs: the refresh is scheduled but has not yet consumed
        // the reflow.
        EXPECT_EQ(s.app().refreshLoop().scheduled() && s.app().forceReflow, c.reflows);
        EXPECT_EQ(after.previewCancels - before.previewCancels, c.cancelsPreview ? 1 : 0);
        s.loop.runUntilIdle();
        // One read belongs to the discovery at the start; a change that reflows adds one more, and
        // any other change adds none.
        EXPECT_EQ(s.windowListReads(), c.reflows ? 2u : 1u);
    }
}

TEST(Presentation, TheTrayItemShowsWheneverNothingElseLeadsBackToTheSettings) {
    // No Dock here: `showDock` never counts as a way back, but still sets the activation policy.
    struct Case {
        bool showMenu, showDock, settingsBound, settingsRefused;
        bool visible;
    };
    // The item shows if it is asked for, or if the settings shortcut is missing or refused. The
    // last row has the Dock entry on and the shortcut bound, yet the item shows because the
    // shortcut is held elsewhere.
    const std::vector<Case> cases{
        {true, false, true, false, true},  {false, false, true, false, false},
        {false, true, true, false, false}, {false, false, false, false, true},
        {false, true, false, false, true}, {false, false, true, true, true},
        {false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.showMenu << c.showDock << c.settingsBound << c.settingsRefused);
        SimApp s;
        Preferences stored;
        stored.showMenu = c.showMenu;
        stored.showDock = c.showDock;
        if (!c.settingsBound)
            stored.shortcuts.erase("settings");
        SettingsStore(s.sim.defaults, s.sim.log).save(stored);
        const Shortcut settings = Preferences::defaultShortcuts().at("settings");
        // The keys must be taken before the start, since that is when the coordinator tries to
        // register them. The default shortcut is the right one to take, as the stored record keeps
        // it unless the case erases it.
        if (c.settingsRefused)
            s.sim.hotKeys.holdElsewhere(settings.key, settings.modifiers);
        s.start();
        EXPECT_EQ(s.menu->hasItem(), c.visible);
        EXPECT_EQ(s.program.policies.back(),
                  c.showDock ? ActivationPolicy::regular : ActivationPolicy::accessory);
    }
}

// The settings window stands in for the missing tray at the start. Switching the item off and on
// again asks for the tray anew but must not bring the window up a second time.
TEST_F(SimAppTest, WithoutATrayTheSettingsOpenOnceAndTheLogSaysWhy) {
    trayAvailable = false;
    start();
    EXPECT_EQ(settings.shows, 1);
    ASSERT_FALSE(sim.log.lines.empty());
    app().updatePreferences([](Preferences& p) { p.showMenu = false; });
    app().updatePreferences([](Preferences& p) { p.showMenu = true; });
    EXPECT_EQ(settings.shows, 1);
}

} // namespace
} // namespace quillmar::testing
