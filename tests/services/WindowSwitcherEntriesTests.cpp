/*
 * Tests how the switcher's entries are gathered and what each of them shows. Collecting merges
 * managed windows, the visible list, the list of all windows and the running applications into one
 * sequence: windows front to back, minimized ones, windows on other workspaces, then applications
 * that have nothing else listed. Each result is flattened to text lines, so a case compares kind,
 * name, title, note and order at once. The second test derives tile title, spoken label and
 * thumbnail number from finished entries.
 */
#include "services/SwitcherEntries.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmar {
namespace {

using WindowServer::VisibleWindow;
using Lines = std::vector<std::string>;

// The application is called "App 1" here but "One" in the list of running applications, so an
// output line reveals which source its name came from.
ManagedWindow window(std::int32_t pid, Rect frame, std::string title, bool minimized = false) {
    ManagedWindow w;
    w.id = WindowID{pid, UUID::random()};
    w.application = "App " + std::to_string(pid);
    w.title = std::move(title);
    w.frame = frame;
    w.minimized = minimized;
    return w;
}

// Layer 0 is fixed, so no case here depends on how other layers are treated.
VisibleWindow listed(std::uint32_t id, std::int32_t pid, Rect frame, std::string title, bool onScreen) {
    return VisibleWindow{id, pid, frame, 0, std::move(title), onScreen};
}

// The bundle is made from the pid, which keeps applications distinct even if a case gave two of
// them the same name.
RunningApp app(std::int32_t pid, std::string name, bool hidden = false) {
    return RunningApp{pid, std::move(name), "test.app" + std::to_string(pid), hidden};
}

// "kind application: title (note)" per entry, the kind told by the optional fields.
Lines describe(const std::vector<WindowSwitcherEntry>& entries) {
    Lines lines;
    for (const WindowSwitcherEntry& entry : entries) {
        // A managed window takes precedence: an entry that had both a window and a number would be
        // described as "window". The number is printed as well, because it tells apart two entries
        // of the same process.
        std::string kind = entry.window       ? "window"
                           : entry.cgWindowID ? "other#" + std::to_string(*entry.cgWindowID)
                                              : "app";
        std::string line = kind + " " + entry.application + ": " + entry.title;
        if (entry.note)
            line += " (" + *entry.note + ")";
        lines.push_back(line);
    }
    return lines;
}

// Large enough that even an untitled window of this size earns its process an application entry,
// unlike the 500 × 500 one below.
const Rect doc(100, 100, 800, 600);

TEST(WindowSwitcherEntries, CollectsWindowsOtherWorkspacesAndApplicationsInOrder) {
    const ManagedWindow a = window(1, doc, "Doc");
    // The empty title must come out as "Untitled".
    const ManagedWindow b = window(2, Rect(300, 200, 700, 500), "");
    // Its off-screen entry below lies at (900, 900) instead of (50, 50) and shares just process,
    // size and title, yet it must not produce a second line.
    const ManagedWindow m = window(1, Rect(50, 50, 400, 300), "Draft", true);
    struct Case {
        const char* name;
        // A case names only the sources it needs; those left out are empty lists.
        SwitcherEntries::Sources sources;
        Lines expected;
    };
    // In the second case both entries start within 6 points of the window, off by (2, 3) and (4,
    // 0). Entry 11 has the size 800 × 600 and is taken for the window, so only 12 is listed. When
    // both have that size, neither is taken and both appear. A width of 119 or a height of 79 is
    // too small to count for an application.
    const Case cases[] = {
        {"front to back, untitled named, minimized last and not listed again off screen",
         {.windows = {m, a, b},
          .visible = {listed(2, 2, b.frame, "", true), listed(1, 1, a.frame, "Doc", true)},
          .all = {listed(2, 2, b.frame, "", true), listed(1, 1, a.frame, "Doc", true),
                  listed(3, 1, Rect(900, 900, 400, 300), "Draft", false)},
          .applications = {app(1, "One"), app(2, "Two")}},
         {"window App 2: Untitled", "window App 1: Doc", "window App 1: Draft (Minimized)"}},
        {"of two entries near a window's origin the one of its size is the window, the other is listed",
         {.windows = {a},
          .all = {listed(11, 1, Rect(102, 103, 800, 600), "Doc", false),
                  listed(12, 1, Rect(104, 100, 500, 400), "Tool", false)},
          .applications = {app(1, "One")}},
         {"window App 1: Doc", "other#12 One: Tool (Other Desktop)"}},
        {"two entries of the window's size are ambiguous: both are listed",
         {.windows = {a},
          .all = {listed(11, 1, Rect(102, 103, 800, 600), "One", false),
                  listed(12, 1, Rect(104, 100, 800, 600), "Two", false)},
          .applications = {app(1, "One")}},
         {"window App 1: Doc", "other#11 One: One (Other Desktop)", "other#12 One: Two (Other Desktop)"}},
        {"a window off screen of a process that is no regular application is not listed",
         {.all = {listed(20, 9, doc, "Panel", false)}, .applications = {app(1, "One")}},
         {}},
        {"applications whose only windows are untitled, on another workspace or hidden",
         {.all = {listed(30, 3, doc, "", false), listed(40, 4, doc, "", false)},
          .applications = {app(3, "Mail"), app(4, "Notes", true)}},
         {"app Mail: No window on this desktop", "app Notes: Hidden app (Hidden)"}},
        {"small windows and untitled 500 × 500 ones make no application entry, a titled one does",
         {.all = {listed(50, 5, Rect(0, 0, 119, 500), "Strip", true),
                  listed(51, 5, Rect(0, 0, 500, 79), "Bar", true),
                  listed(60, 6, Rect(0, 0, 500, 500), "", true),
                  listed(70, 7, Rect(0, 0, 500, 500), "Clock", true)},
          .applications = {app(5, "Five"), app(6, "Six"), app(7, "Seven")}},
         {"app Seven: No window on this desktop"}},
        {"an application with a listed window gets no entry of its own",
         {.windows = {a}, .all = {listed(1, 1, a.frame, "Doc", true)}, .applications = {app(1, "One")}},
         {"window App 1: Doc"}},
    };
    // Built without arguments, it yields the English texts that the expected lines contain.
    const Localizer localizer;
    for (const Case& c : cases)
        EXPECT_EQ(describe(SwitcherEntries::collect(c.sources, localizer)), c.expected) << c.name;
}

TEST(WindowSwitcherEntries, TileTextsAndThumbnailWindows) {
    WindowSwitcherEntry plain{
        .pid = 1, .window = window(1, doc, "Doc"), .application = "Editor", .title = "Doc"};
    WindowSwitcherEntry minimized = plain;
    minimized.window->minimized = true;
    // Moved 51 points from the visible entry below, so this one cannot pick up number 7 by its
    // position.
    minimized.window->frame = Rect(50, 50, 400, 300);
    minimized.note = "Minimized";
    // Carries its window number itself, so its thumbnail is 42 although the visible list has no
    // such entry.
    const WindowSwitcherEntry other{
        .pid = 2, .cgWindowID = 42, .application = "Notes", .title = "List", .note = "Other Desktop"};
    // Has neither a window nor a number, which leaves nothing to take a picture of.
    const WindowSwitcherEntry hidden{
        .pid = 3, .application = "Mail", .title = "Hidden app", .note = "Hidden"};
    // One point off the plain window's origin in each direction, so 7 can only be found by a
    // tolerant match.
    const std::vector<VisibleWindow> visible = {listed(7, 1, Rect(101, 99, 800, 600), "Doc", true)};
    struct Case {
        // Points at the entries above, which live until the end of the test.
        const WindowSwitcherEntry* entry;
        std::string title;
        std::string label;
        std::optional<std::uint32_t> thumbnail;
    };
    // The tile puts the note before the title, the label puts it last. The hidden application is
    // the exception: its tile omits the note, as the title already says "Hidden app", while its
    // label still has it.
    const Case cases[] = {
        {&plain, "Doc", "Editor, Doc", 7},
        {&minimized, "Minimized — Doc", "Editor, Doc, Minimized", std::nullopt},
        {&other, "Other Desktop — List", "Notes, List, Other Desktop", 42},
        {&hidden, "Hidden app", "Mail, Hidden app, Hidden", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SwitcherEntries::tileTitle(*c.entry), c.title);
        EXPECT_EQ(SwitcherEntries::accessibilityLabel(*c.entry), c.label);
        EXPECT_EQ(SwitcherEntries::thumbnailWindow(*c.entry, visible), c.thumbnail) << c.title;
    }
    // The same window without a list has no thumbnail, so its number is looked up and not stored
    // in the entry.
    EXPECT_EQ(SwitcherEntries::thumbnailWindow(plain, {}), std::nullopt);
}

} // namespace
} // namespace quillmar
