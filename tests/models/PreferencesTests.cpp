/*
 * Fixes the values of a newly created settings record and the meaning of equality between records.
 * The defaults for layouts and shortcuts are compared with the lists that define them, so those
 * values are not repeated here.
 */
#include "models/Preferences.hpp"

#include "models/DefaultLayouts.hpp"
#include "models/SampleSettings.hpp"
#include "models/ShortcutAction.hpp"

#include <gtest/gtest.h>

namespace quillmar {
namespace {

TEST(Preferences, NewRecordHoldsTheDefaults) {
    const Preferences p;
    EXPECT_TRUE(p.showMenu);
    EXPECT_FALSE(p.showDock);
    EXPECT_FALSE(p.startTiling);
    EXPECT_FALSE(p.restoreAtLaunch);
    EXPECT_TRUE(p.dragEnabled);
    EXPECT_FALSE(p.thirds);
    EXPECT_FALSE(p.customDrag);
    EXPECT_EQ(p.dragModifier, DragModifier::none);
    EXPECT_EQ(p.threshold, 26.0);
    EXPECT_EQ(p.sensitivity, 6.0);
    EXPECT_EQ(p.opacity, 0.23);
    EXPECT_TRUE(p.animate);
    EXPECT_EQ(p.activationDelay, 0.12);
    EXPECT_EQ(p.overlayTint, "Accent");
    EXPECT_EQ(p.appearance, Appearance::system);
    EXPECT_EQ(p.layout, Tiling::grid);
    EXPECT_TRUE(p.displayLayouts.empty());
    EXPECT_EQ(p.gap, 8.0);
    EXPECT_EQ(p.margin, 8.0);
    EXPECT_EQ(p.ratio, 0.6);
    EXPECT_TRUE(p.excluded.empty());
    EXPECT_TRUE(p.floating.empty());
    EXPECT_TRUE(p.floatingWindows.empty());
    EXPECT_TRUE(p.rules.empty());
    EXPECT_EQ(p.layouts, DefaultLayouts::all());
    EXPECT_TRUE(p.workspaces.empty());
    // An absent group list is distinct from an empty one, as the equality test below also
    // requires.
    EXPECT_EQ(p.namedGroups, std::nullopt);
    EXPECT_EQ(p.defaultWorkspace, std::nullopt);
    EXPECT_EQ(p.shortcuts, ShortcutAction::defaults());
    EXPECT_TRUE(p.stackPreviews);
    EXPECT_EQ(p.previewDelay, 0.2);
    EXPECT_EQ(p.previewSize, PreviewSize::medium);
    EXPECT_EQ(p.stackReveal, StackRevealMode::automatic);
}

TEST(Preferences, NewRecordHasOfferedEveryDefault) {
    std::vector<std::string> expected;
    // The order is part of the expectation: shortcut actions come first in their container's
    // order, then the layout marks, then the restore marker.
    for (const auto& [action, shortcut] : ShortcutAction::defaults())
        expected.push_back(action);
    for (const auto& mark : DefaultLayouts::offeredIDs())
        expected.push_back(mark);
    expected.emplace_back("layouts.restoredBuiltIns");
    EXPECT_EQ(Preferences().offeredDefaults, expected);
    // Nine shortcut actions, six layout marks and one marker make 16. Adding a default shortcut or
    // layout changes this number.
    EXPECT_EQ(expected.size(), 16u);
}

TEST(Preferences, Equality) {
    const Preferences sample = testing::sampleSettings();
    EXPECT_EQ(sample, sample);
    EXPECT_NE(sample, Preferences());

    Preferences relabelled = sample;
    // The sample must contain at least one shortcut, because begin() is dereferenced. Changing
    // only the label leaves the records equal.
    relabelled.shortcuts.begin()->second.label = "something else";
    EXPECT_EQ(relabelled, sample);

    Preferences noGroups;
    Preferences emptyGroups;
    emptyGroups.namedGroups = std::vector<SavedGroup>{};
    EXPECT_NE(noGroups, emptyGroups);

    Preferences reordered;
    // The same entries in another order count as a different record.
    std::swap(reordered.offeredDefaults[0], reordered.offeredDefaults[1]);
    EXPECT_NE(reordered, Preferences());

    Preferences nan;
    // One NaN makes a record unequal to itself, so a comparison with its own copy would report a
    // change.
    nan.gap = std::nan("");
    EXPECT_NE(nan, nan);
}

} // namespace
} // namespace quillmar
