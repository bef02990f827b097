/*
 * Builds one densely filled Preferences value for tests that write settings and read them back.
 * The shared windows and display are made first and then placed in several lists, so the same
 * record is stored along more than one path. Each call draws new random UUIDs, so a test must keep
 * one result and compare against that, not call again.
 */
#pragma once

// A settings record in which every field differs from its default and every optional is present,
// so a round trip that drops or mixes up any field shows.

#include "models/DefaultLayouts.hpp"
#include "models/Preferences.hpp"

namespace quillmar::testing {

inline Preferences sampleSettings() {
    const WindowAssignment editor{"org.example.Editor", "Résumé — 日本語 ⌘", "main-window", "DISPLAY-1",
                                  Rect(0.25, 0, 0.5, 1.0 / 3.0)};
    // Complements the editor window: an empty title, no identifier, a negative origin and a width
    // above 1, none of which may be clamped or dropped on the way through.
    const WindowAssignment terminal{"org.example.Term", "", std::nullopt, "2", Rect(-0.1, 0.2, 1.5, 0.125)};
    const DisplayInfo display{"DISPLAY-1", "Built-in", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 800), true};

    Preferences p;
    p.showMenu = false;
    p.showDock = true;
    p.startTiling = true;
    p.restoreAtLaunch = true;
    p.dragEnabled = false;
    p.thirds = true;
    p.customDrag = true;
    p.dragModifier = DragModifier::command;
    p.threshold = 30.5;
    p.sensitivity = 4.25;
    p.opacity = 0.1 + 0.2; // not a short decimal
    p.animate = false;
    p.activationDelay = 0.3;
    p.overlayTint = "Mint";
    p.appearance = Appearance::dark;
    p.layout = Tiling::masterGrid;
    p.displayLayouts = {{"DISPLAY-1", Tiling::monocle}, {"2", Tiling::mainStack}};
    p.gap = 1.0 / 3.0;
    p.margin = -2;
    p.ratio = 0.75;
    p.excluded = {"com.example.A"};
    p.floating = {"org.example.B", "org.example.B"};
    p.floatingWindows = {editor};
    p.rules = {PlacementRule{UUID::random(), "org.example.Editor", "Draft", "DISPLAY-1", Snap::rightTwo, true,
                             true, false},
               PlacementRule{}};
    p.layouts = {CustomLayout::make("Mine", "DISPLAY-1", {Zone::make(Rect(0, 0, 0.7, 1))}, 4, 12, false),
                 CustomLayout::make("Empty", std::nullopt, {}, 0, 0, true), DefaultLayouts::all()[2]};
    p.workspaces = {Workspace::make("Desk", Tiling::rows, std::map<std::string, Tiling>{}, {editor, terminal},
                                    {display}, true),
                    Workspace::make("Bare", Tiling::manual, std::nullopt, {}, {})};
    p.namedGroups = std::vector<SavedGroup>{SavedGroup{UUID::random(), "Pair", {editor, terminal}}};
    // The workspaces must be assigned before this line, because the default workspace and the
    // shortcut key below both take the first one's id.
    p.defaultWorkspace = p.workspaces[0].id;
    // Removing one default shortcut and adding another shows up a reader that merges the stored
    // map into the defaults instead of replacing them.
    p.shortcuts.erase("switcher");
    p.shortcuts["workspace." + p.workspaces[0].id.uuidString()] = Shortcut{18, 0x100 | 0x200, "⇧⌘1"};
    p.stackPreviews = false;
    p.previewDelay = 0.5;
    p.previewSize = PreviewSize::large;
    p.stackReveal = StackRevealMode::left;
    p.offeredDefaults = {"settings", "layout.Halves"};
    return p;
}

} // namespace quillmar::testing
