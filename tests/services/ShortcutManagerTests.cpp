/*
 * Checks the shortcut manager against a simulated hotkey system. configure takes a map from action
 * to shortcut, numbers the actions by sorted position, registers what it can and returns a text
 * for each binding that failed. A press then travels from the simulated system through the
 * installed handler to the action's route and out by onAction, which the fixture records. The
 * handler arrives with a configuration and survives clear; invalidate or destruction removes it
 * together with the registrations.
 */
#include "platform/sim/SimHotKeys.hpp"
#include "services/ShortcutManager.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace quillmar {
namespace {

// Control (0x1000) and Option (0x800) combined, in the Carbon modifier bits; optionTab uses 0x800
// alone.
constexpr std::uint32_t controlOption = 0x1800;
const Shortcut controlOptionP{35, controlOption, "⌃⌥P"};
const Shortcut controlOptionLeft{123, controlOption, "⌃⌥←"};
const Shortcut optionTab{48, 0x800, "⌥⇥"};

using Problems = std::map<std::string, std::string>;

class ShortcutManagerTest : public ::testing::Test {
protected:
    ShortcutManagerTest() {
        heard = manager->onAction.own([this](const std::string& action) { actions.push_back(action); });
    }

    std::vector<HotKeyID> registeredIDs() const {
        std::vector<HotKeyID> ids;
        for (const auto& registration : hotKeys.registrations())
            ids.push_back(registration.id);
        return ids;
    }

    SimHotKeys hotKeys;
    Localizer localizer;
    std::unique_ptr<ShortcutManager> manager = std::make_unique<ShortcutManager>(hotKeys, localizer);
    std::vector<std::string> actions;
    // Declared last and so destroyed first, which ends the recording before the actions list it
    // writes to is gone.
    Subscription heard;
};

TEST_F(ShortcutManagerTest, NumbersHotKeysByTheSortedPositionOfTheirActions) {
    // "settings" sorts before "snap.Left Half" (e before n), so it gets number 1 and is registered
    // first although it is given second. Both share one signature.
    const auto problems =
        manager->configure({{"snap.Left Half", controlOptionLeft}, {"settings", controlOptionP}});

    EXPECT_EQ(problems, Problems{});
    const std::vector<HotKeyID> expected = {{0x516C4D72, 1}, {0x516C4D72, 2}};
    EXPECT_EQ(registeredIDs(), expected);
    EXPECT_EQ(hotKeys.registrations()[0].keyCode, 35u);
    EXPECT_EQ(hotKeys.registrations()[0].modifiers, controlOption);

    EXPECT_EQ(hotKeys.press(123, controlOption), 0);
    EXPECT_EQ(hotKeys.press(35, controlOption), 0);
    EXPECT_EQ(actions, (std::vector<std::string>{"snap.Left Half", "settings"}));
}

TEST_F(ShortcutManagerTest, ReportsEachBindingThatFailsAndRegistersTheRest) {
    hotKeys.holdElsewhere(optionTab.key, optionTab.modifiers);
    hotKeys.holdElsewhere(51, controlOption, 0); // success without a reference
    hotKeys.holdElsewhere(8, controlOption, 2);  // another refusal

    // Duplicates go by key and modifiers, not by label, so b repeats a. d repeats c even though c
    // was refused: the first action that names a combination uses it up.
    const auto problems = manager->configure({
        {"a.first", controlOptionP},
        {"b.same keys, other label", {35, controlOption, "other"}},
        {"c.held elsewhere", optionTab},
        {"d.same as a held one", optionTab},
        {"e.no reference", {51, controlOption, "⌃⌥⌫"}},
        {"f.free", controlOptionLeft},
        {"g.refused", {8, controlOption, "⌃⌥C"}},
    });

    EXPECT_EQ(problems,
              (Problems{
                  {"b.same keys, other label", "Already assigned in Quillmar."},
                  {"c.held elsewhere", "Alt+Tab is taken by another program (often the window manager)."},
                  {"d.same as a held one", "Already assigned in Quillmar."},
                  {"e.no reference", "Unavailable to register (status 0)."},
                  {"g.refused", "Unavailable to register (status 2)."},
              }));
    // Skipped actions leave gaps: the numbers stay the positions in the sorted order.
    const std::vector<HotKeyID> expected = {{0x516C4D72, 1}, {0x516C4D72, 6}};
    // The seven actions hold positions 1 to 7, of which a is 1 and f is 6; the other five failed.
    EXPECT_EQ(registeredIDs(), expected);

    hotKeys.press(35, controlOption);
    hotKeys.press(123, controlOption);
    EXPECT_EQ(actions, (std::vector<std::string>{"a.first", "f.free"}));
}

TEST_F(ShortcutManagerTest, AHandlerThatCannotBeInstalledFailsEveryBindingUntilTheNextTry) {
    hotKeys.failHandlerInstallation(-108);

    const auto problems = manager->configure({{"settings", controlOptionP}, {"switcher", optionTab}});

    const std::string text = "The window system could not install the hotkey handler.";
    EXPECT_EQ(problems, (Problems{{"settings", text}, {"switcher", text}}));
    EXPECT_TRUE(hotKeys.registrations().empty());
    EXPECT_FALSE(hotKeys.handlerInstalled());

    hotKeys.failHandlerInstallation(0);
    EXPECT_EQ(manager->configure({{"settings", controlOptionP}}), Problems{});
    // One attempt per configure call: the first failed for both bindings at once, the second
    // succeeded.
    EXPECT_EQ(hotKeys.installAttempts(), 2u);
    EXPECT_EQ(hotKeys.press(35, controlOption), 0);
    EXPECT_EQ(actions, std::vector<std::string>{"settings"});
}

TEST_F(ShortcutManagerTest, PassesOnPressesThatAreNotOurs) {
    manager->configure({{"settings", controlOptionP}});
    struct Case {
        const char* name;
        std::optional<HotKeyID> id; // none: the identifier cannot be read
        std::int32_t expected;
    };
    const std::vector<Case> cases = {
        {"another signature", HotKeyID{0x41424344, 1}, eventNotHandledErr},
        {"a number without a route", HotKeyID{0x516C4D72, 2}, eventNotHandledErr},
        {"an unreadable identifier answers its status", std::nullopt, -9870},
    };
    for (const auto& c : cases) {
        // eventNotHandledErr lets the window system offer the event to others, so it answers a
        // foreign signature, and number 2 while just number 1 is bound. A failed read of the
        // identifier hands its own status back.
        const auto answer = c.id ? hotKeys.send(*c.id) : hotKeys.sendUnreadable(-9870);
        EXPECT_EQ(answer, c.expected) << c.name;
    }
    EXPECT_TRUE(actions.empty());

    heard.cancel();
    EXPECT_EQ(hotKeys.send({0x516C4D72, 1}), 0) << "our own press is handled even without a callback";
}

TEST_F(ShortcutManagerTest, ReconfiguringUnregistersWhatIsNoLongerBound) {
    manager->configure({{"settings", controlOptionP}, {"switcher", optionTab}});
    manager->configure({{"switcher", optionTab}});

    // switcher was number 2 behind settings and is number 1 on its own, so a number holds for one
    // configuration and must not be kept across a change.
    EXPECT_EQ(registeredIDs(), (std::vector<HotKeyID>{{0x516C4D72, 1}}));
    EXPECT_EQ(hotKeys.press(35, controlOption), std::nullopt);
    hotKeys.press(48, 0x800);
    EXPECT_EQ(actions, std::vector<std::string>{"switcher"});
    EXPECT_EQ(hotKeys.installAttempts(), 1u) << "the handler is installed once";

    EXPECT_EQ(manager->configure({}), Problems{});
    EXPECT_TRUE(hotKeys.registrations().empty());
    EXPECT_TRUE(hotKeys.handlerInstalled());
}

TEST_F(ShortcutManagerTest, ClearKeepsTheHandlerAndInvalidateRemovesIt) {
    manager->configure({{"settings", controlOptionP}});
    manager->clear();
    EXPECT_EQ(hotKeys.press(35, controlOption), std::nullopt);
    EXPECT_TRUE(hotKeys.handlerInstalled());
    // send skips the registration lookup that press makes, so it reaches the handler even with
    // nothing registered.
    EXPECT_EQ(hotKeys.send({0x516C4D72, 1}), eventNotHandledErr)
        << "a press already on its way finds no route";

    manager->configure({{"settings", controlOptionP}});
    EXPECT_EQ(hotKeys.press(35, controlOption), 0);

    manager->invalidate();
    EXPECT_TRUE(hotKeys.registrations().empty());
    EXPECT_FALSE(hotKeys.handlerInstalled());

    manager->configure({{"settings", controlOptionP}});
    EXPECT_TRUE(hotKeys.handlerInstalled()) << "a later configuration installs the handler again";
}

TEST_F(ShortcutManagerTest, DestroyingTheManagerTearsDownItsHotKeys) {
    manager->configure({{"settings", controlOptionP}});
    manager.reset();

    EXPECT_TRUE(hotKeys.registrations().empty());
    EXPECT_FALSE(hotKeys.handlerInstalled());
    // With the handler gone there is no answer at all, unlike the eventNotHandledErr after clear.
    EXPECT_EQ(hotKeys.send({0x516C4D72, 1}), std::nullopt) << "nothing reaches the destroyed manager";
}

TEST_F(ShortcutManagerTest, FillsTheStatusAndTheCombinationIntoTranslatedTexts) {
    class German final : public Localizer {
    public:
        // Translates the two texts under test and returns other keys unchanged. The number moves
        // from the end of the sentence to near its start, so the manager has to fill the
        // placeholder where the translation puts it.
        std::string text(std::string_view key) const override {
            if (key == "Unavailable to register (status %d).")
                return "Status %d: nicht registrierbar.";
            if (key == "%@ is taken by another program (often the window manager).")
                return "%@ gehört einem anderen Programm (meist der Fensterverwaltung).";
            return std::string(key);
        }
    };
    German german;
    // The fixture's own manager has configured nothing, so it adds no registrations here. german
    // is declared first and so outlives the manager that is given it.
    ShortcutManager translated(hotKeys, german);
    // The explicit status 2 leads to the numbered text and the default status to the text for a
    // taken combination, so one configure call covers both placeholders.
    hotKeys.holdElsewhere(35, controlOption, 2);
    hotKeys.holdElsewhere(123, controlOption);

    EXPECT_EQ(translated.configure({{"settings", controlOptionP}, {"snap.Left Half", controlOptionLeft}}),
              (Problems{{"settings", "Status 2: nicht registrierbar."},
                        {"snap.Left Half",
                         "Ctrl+Alt+Left gehört einem anderen Programm (meist der Fensterverwaltung)."}}));
}

} // namespace
} // namespace quillmar
