/*
 * Scripts application launches on a simulated desktop: whether they fail, when they answer, and
 * when windows appear. A launch ends in a completion call made from the loop, so a test has to run
 * the loop to the right virtual time before it looks at the result or at the desktop.
 */
#include "platform/sim/SimInstalledApplications.hpp"

#include "runtime/OneShot.hpp"
#include "runtime/Task.hpp"
#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace quillmar {
namespace {

using namespace std::chrono_literals;

bool runs(SimDesktop& desktop, std::int32_t pid, std::string_view bundle) {
    // The pid decides: if it runs under another bundle, the answer is false.
    for (const auto& app : desktop.runningApplications()) {
        if (app.pid == pid)
            return app.bundleIdentifier == bundle;
    }
    return false;
}

InstalledApplication entry(std::string id) {
    return {id, id + " App", {id}, "/apps/" + id + ".desktop"};
}

// The way a caller waits for a launch: the completion resolves a one-shot value that a task awaits.
Task<void> launch(InstalledApplications& apps, InstalledApplication application,
                  std::optional<LaunchResult>* out) {
    // The application is taken by value, so the coroutine holds its own copy while suspended. apps
    // and out are only referred to and must outlive the task; out stays empty until the completion
    // has run.
    OneShot<LaunchResult> launched;
    apps.openApplication(application, launched.resolver());
    *out = co_await launched.wait();
}

TEST(SimInstalledApplications, ScriptedLaunchesStartFailOrNeverShowAWindow) {
    VirtualLoop loop;
    SimDesktop desktop(loop);
    SimInstalledApplications apps(loop, desktop);
    desktop.addApplication(SimApplication{.pid = 9000, .bundle = "Other"});
    apps.install("Editor", entry("org.example.Editor"),
                 {.delay = 200ms, .windows = {SimWindow{.title = "Untitled"}}, .windowDelay = 500ms});
    apps.install("Broken", entry("broken"), {.error = "No such file or directory"});
    apps.install("Daemon", entry("daemon"));

    // Names are matched with regard to case. The failed lookup is still recorded, as the list at
    // the end shows.
    EXPECT_FALSE(apps.applicationFor("editor"));
    const auto editor = apps.applicationFor("Editor");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->id, "org.example.Editor");

    std::optional<LaunchResult> editorResult, brokenResult, daemonResult;
    spawn(loop, launch(apps, *editor, &editorResult));
    spawn(loop, launch(apps, *apps.applicationFor("Broken"), &brokenResult));
    spawn(loop, launch(apps, *apps.applicationFor("Daemon"), &daemonResult));
    loop.runReady();

    // Failure and the instant start answer on a later turn; the editor only after its delay.
    ASSERT_TRUE(brokenResult);
    EXPECT_EQ(*brokenResult, (LaunchResult{std::nullopt, "No such file or directory"}));
    ASSERT_TRUE(daemonResult && daemonResult->pid);
    EXPECT_NE(*daemonResult->pid, 9000); // the free pid skips a running process
    EXPECT_TRUE(runs(desktop, *daemonResult->pid, "Daemon"));
    EXPECT_FALSE(editorResult);

    // The editor answers at 200 ms without a window. Its window follows 500 ms after the start, at
    // 700 ms.
    loop.runFor(200ms);
    ASSERT_TRUE(editorResult && editorResult->pid);
    const std::int32_t pid = *editorResult->pid;
    // The running process carries the name the application was installed under, not the identifier
    // of its entry.
    EXPECT_TRUE(runs(desktop, pid, "Editor"));
    const auto windowsOf = [&](std::int32_t owner) {
        std::size_t count = 0;
        for (const auto window : desktop.zOrder())
            count += desktop.windowOwner(window) == owner ? 1 : 0;
        return count;
    };
    EXPECT_EQ(windowsOf(pid), 0u);
    loop.runFor(500ms);
    EXPECT_EQ(windowsOf(pid), 1u);

    loop.runFor(10s);
    // No windows were scripted for this application, so even ten more seconds show none.
    EXPECT_EQ(windowsOf(*daemonResult->pid), 0u);
    // Lookups are recorded by the name asked for, launches by the identifier of the entry.
    EXPECT_EQ(apps.lookups, (std::vector<std::string>{"editor", "Editor", "Broken", "Daemon"}));
    EXPECT_EQ(apps.launches, (std::vector<std::string>{"org.example.Editor", "broken", "daemon"}));
}

TEST(SimInstalledApplications, AnswersNothingOnceGone) {
    VirtualLoop loop;
    SimDesktop desktop(loop);
    auto apps = std::make_unique<SimInstalledApplications>(loop, desktop);
    // The delay keeps the launch pending while the object is destroyed below.
    apps->install("Editor", entry("editor"), {.delay = 100ms, .pid = 77});
    bool called = false;
    apps->openApplication(entry("editor"), [&](LaunchResult) { called = true; });
    EXPECT_FALSE(called);
    // The loop and the desktop live on, so running the loop past the delay must neither call the
    // completion nor start process 77.
    apps.reset();
    loop.runUntilIdle();
    EXPECT_FALSE(called);
    EXPECT_TRUE(desktop.runningApplications().empty());
}

} // namespace
} // namespace quillmar
