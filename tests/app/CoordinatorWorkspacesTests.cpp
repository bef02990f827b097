/*
 * Follows a workspace restore from the request to its end, with callbacks standing in for the
 * coordinator. A restore asks for a refresh and hands over a task, which the fixture marks as busy
 * and spawns on the virtual loop; nothing in that task is awaited until the test runs the loop.
 * The desktop has no windows, so a finished restore ends in a message instead of a placement. The
 * list of requests shows both what was asked and in which order.
 */
#include "app/CoordinatorWorkspaces.hpp"
#include "platform/sim/SimPlatform.hpp"
#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillmar::testing {
namespace {

// The part alone, over published values of its own, on a desktop without windows; it reports what it
// asks of the coordinator, and holds the restore as the placement queue would.
struct WorkspacesPart {
    // The initializer can refer to members declared further down because members are built in
    // declaration order, and the part comes last.
    explicit WorkspacesPart(std::optional<UUID> startup = std::nullopt)
        : part(loop, ax, sim.desktop, sim.installed, localizer,
               WorkspacesView{[this]() -> const Preferences& { return record; },
                              [this](const std::function<void(Preferences&)>& edit) { edit(record); },
                              message, busy, automatic, forceReflow, trusted, displays, selection,
                              [] { return std::vector<RunningApp>{}; },
                              [](const ManagedWindow&, const std::vector<ManagedWindow>&) {
                                  // No window ever yields an assignment here.
                                  return std::optional<WindowAssignment>{};
                              },
                              [](const WindowID&, const std::optional<PlacementRule>&) {},
                              [this](bool) { asked.push_back("refresh"); },
                              [this](PlacementBatch) { asked.push_back("place"); },
                              [this](Task<void> task) {
                                  // Setting busy before spawning means the flag is already up when
                                  // restore returns, before the loop has run.
                                  asked.push_back("hold");
                                  busy = true;
                                  held = spawn(loop, std::move(task));
                              },
                              [this] { busy = false; }},
               startup) {}

    VirtualLoop loop;
    SimPlatform sim{loop};
    AccessibilityService ax{sim.desktop, sim.log};
    Localizer localizer;
    Preferences record;
    Published<std::string> message;
    Published<bool> busy{false};
    // This and the reflow flag below start as true so that the test can see a restore turn them
    // off.
    Published<bool> automatic{true};
    bool forceReflow = true;
    Published<bool> trusted{true};
    Published<std::vector<DisplayInfo>> displays;
    Published<std::unordered_set<WindowID>> selection;
    // Keeps the requests in call order, so comparing the whole list also catches a repeated or
    // misplaced one.
    std::vector<std::string> asked;
    TaskHandle held;
    CoordinatorWorkspaces part;
};

// The assignment covers the left half, as fractions of the area: x 0, width 0.5, full height.
// Tests that need the same id twice keep the returned value instead of calling this again.
Workspace office() {
    return Workspace::make("Office", Tiling::rows, std::nullopt,
                           {WindowAssignment{"test.app100", "Inbox", std::nullopt, "1", Rect(0, 0, 0.5, 1)}},
                           {});
}

TEST(CoordinatorWorkspaces, TheStartupWorkspaceIsRestoredOnceItIsInTheSettingsAndOneRestoreRunsAtATime) {
    const Workspace saved = office();
    WorkspacesPart f(saved.id);
    // The record holds no workspaces yet, so the attempt fails but keeps the startup id for a
    // later one.
    EXPECT_FALSE(f.part.restoreStartupWorkspace());
    EXPECT_EQ(f.part.startupWorkspace(), std::optional<UUID>(saved.id));

    f.record.workspaces = {saved};
    EXPECT_TRUE(f.part.restoreStartupWorkspace());
    // A successful start uses the id up, so the next call returns false and the startup workspace
    // is restored once.
    EXPECT_FALSE(f.part.startupWorkspace());
    EXPECT_FALSE(f.part.restoreStartupWorkspace());
    EXPECT_TRUE(f.part.manualWorkspaceInProgress());
    EXPECT_TRUE(f.busy.get());
    EXPECT_FALSE(f.automatic.get());
    EXPECT_FALSE(f.forceReflow);
    EXPECT_EQ(f.record.layout, Tiling::rows);

    f.busy = false; // a second restore is refused by the one running, not only by the busy flag
    f.part.restore(saved);
    EXPECT_EQ(f.asked, (std::vector<std::string>{"refresh", "hold"}));

    // Running the loop lets the held task finish: it refreshes a second time, matches no window,
    // and releases busy without a "place" request.
    f.loop.runUntilIdle();
    EXPECT_FALSE(f.part.manualWorkspaceInProgress());
    EXPECT_FALSE(f.busy.get());
    EXPECT_EQ(f.message.get(), "No saved windows could be matched.");
    EXPECT_EQ(f.asked, (std::vector<std::string>{"refresh", "hold", "refresh"}));
}

TEST(CoordinatorWorkspaces, ARestoreStoppedOnTheWayPlacesNothingAndHoldsNothing) {
    WorkspacesPart f;
    f.part.restore(office());
    // The stop comes after the task was handed over but before the loop runs. The task must still
    // release busy, yet it makes no second refresh and leaves the message empty.
    f.part.stop();
    f.loop.runUntilIdle();
    EXPECT_FALSE(f.part.manualWorkspaceInProgress());
    EXPECT_FALSE(f.busy.get());
    EXPECT_EQ(f.message.get(), "");
    EXPECT_EQ(f.asked, (std::vector<std::string>{"refresh", "hold"}));

    // Nothing starts again.
    f.part.restore(office());
    // Still the two requests of the first restore: a stopped part refuses a new one before asking
    // for anything.
    EXPECT_EQ(f.asked.size(), 2u);
}

} // namespace
} // namespace quillmar::testing
