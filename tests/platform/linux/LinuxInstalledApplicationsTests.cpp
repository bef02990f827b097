/*
 * Checks finding and starting installed applications with real desktop files and real child
 * processes. Each test writes entries into a user and a system folder, then asks by window class
 * or id, either at once through applicationFor or turn by turn through findApplication. What is
 * found can be handed to openApplication, which reports through a completion on the loop. The
 * loop's time is virtual and moves only when a test runs it, whereas child processes need real
 * time, so waiting for them goes through eventually.
 */
#include "platform/linux/LinuxInstalledApplications.hpp"

#include "platform/linux/DesktopFiles.hpp"

#include "runtime/VirtualLoop.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quillmar {
namespace {

namespace fs = std::filesystem;

// Waits in real time for something another process does, running the loop's due timers meanwhile.
bool eventually(VirtualLoop& loop, const std::function<bool()>& done) {
    // Gives up after 500 rounds of 10 ms, about five real seconds. Each round also moves the loop
    // on by 100 ms of virtual time, so timers that look after a child come due.
    for (int i = 0; i < 500 && !done(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        loop.runFor(std::chrono::milliseconds(100));
    }
    return done();
}

// Two data folders (the user's and one system folder) in a temporary tree, and small programs.
class InstalledApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quillmar-apps-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        user = root / "home" / "applications";
        system = root / "system" / "applications";
        fs::create_directories(user);
        fs::create_directories(system);
        fs::create_directories(root / "bin");
        // The order of the folders is their precedence: the user's is listed first and so wins
        // over the system's.
        apps = std::make_unique<LinuxInstalledApplications>(loop, log, std::vector<fs::path>{user, system});
    }
    void TearDown() override { fs::remove_all(root); }

    // Makes the parent folders too, so an entry can be put in a subfolder such as tools without
    // further steps.
    static void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    // The extra lines land in the same group, after Exec, and must bring their own line breaks.
    static std::string entry(const std::string& exec, const std::string& extra = "") {
        return "[Desktop Entry]\nType=Application\nName=App\nExec=" + exec + "\n" + extra;
    }

    // A program that writes its arguments, one per line, and then what its stdin is, to `out`.
    fs::path recorder(const fs::path& out) {
        const fs::path program = root / "bin" / "recorder";
        // The script writes to a .tmp file and renames it at the end, so once `out` exists it is
        // complete. A test that waits for the file can therefore read it straight away.
        write(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out.string() +
                           ".tmp'\nreadlink /proc/self/fd/0 >> '" + out.string() + ".tmp'\nmv '" +
                           out.string() + ".tmp' '" + out.string() + "'\n");
        // A file written through a stream has no execute permission, and without it the program
        // could not be started.
        fs::permissions(program, fs::perms::owner_all);
        return program;
    }

    // Starts an application and returns its result, checking on the way that the completion comes
    // on the loop's next turn and not inside the call. If none comes, an empty result is returned,
    // so the test fails without reading an unset optional.
    LaunchResult open(const InstalledApplication& application) {
        std::optional<LaunchResult> result;
        apps->openApplication(application, [&](LaunchResult r) { result = std::move(r); });
        EXPECT_FALSE(result) << "the completion ran inside the call";
        loop.runReady();
        EXPECT_TRUE(result) << "no completion on the next turn";
        return result.value_or(LaunchResult{});
    }

    VirtualLoop loop;
    MemoryLog log;
    fs::path root, user, system;
    // Declared after loop and log, and so destroyed before them, since it was built with both.
    std::unique_ptr<LinuxInstalledApplications> apps;
};

TEST_F(InstalledApplicationsTest, FindsByWindowClassThenByIdInPrecedenceOrder) {
    // Both files have the same id and class, so only the order of the folders decides: the user's
    // command must win.
    write(system / "org.example.Editor.desktop", entry("system-editor", "StartupWMClass=Editor\n"));
    write(user / "org.example.Editor.desktop", entry("user-editor", "StartupWMClass=Editor\n"));
    // An entry named after the class loses to one that declares the class.
    write(user / "Editor.desktop", entry("by-id"));
    // The subfolder becomes part of the id, so this entry is found as tools-term and not as term.
    write(system / "tools" / "term.desktop", entry("term"));
    // Class matching is exact.
    write(system / "viewer.desktop", entry("viewer", "StartupWMClass=viewer\n"));

    const auto editor = apps->applicationFor("Editor");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->arguments, std::vector<std::string>{"user-editor"});
    EXPECT_EQ(editor->id, "org.example.Editor");
    EXPECT_EQ(editor->path, user / "org.example.Editor.desktop");

    const auto term = apps->applicationFor("tools-term");
    ASSERT_TRUE(term);
    EXPECT_EQ(term->arguments, std::vector<std::string>{"term"});

    EXPECT_FALSE(apps->applicationFor("Viewer"));
    EXPECT_TRUE(apps->applicationFor("viewer"));
    // The identifier is a name, never a path.
    EXPECT_FALSE(apps->applicationFor("tools/term"));
    EXPECT_FALSE(apps->applicationFor("../system/applications/viewer"));
    EXPECT_FALSE(apps->applicationFor(""));
}

TEST_F(InstalledApplicationsTest, PassesOverEntriesThatMayNotBeStarted) {
    // The user's Hidden copy deletes the system's entry.
    write(system / "gone.desktop", entry("gone"));
    write(user / "gone.desktop", entry("gone", "Hidden=true\n"));
    write(system / "shell.desktop", entry("tail -f log", "Terminal=true\n"));
    write(system / "absent.desktop", entry("absent", "TryExec=quillmar-no-such-program\n"));
    // The counterpart to the entry above: its TryExec names a program that is installed, so it
    // must be found.
    write(system / "present.desktop", entry("present", "TryExec=sh\n"));
    write(system / "abs.desktop", entry("abs", "TryExec=" + (root / "bin" / "nothing").string() + "\n"));
    write(system / "quoted.desktop", entry("app \"open"));
    // A usable entry of the same class after an unusable one is still found.
    write(system / "a.desktop", entry("first", "StartupWMClass=Twin\nTerminal=true\n"));
    // Shares the class Twin with a.desktop, which needs a terminal. Refusing that one must not end
    // the search for the class.
    write(system / "b.desktop", entry("second", "StartupWMClass=Twin\n"));

    for (const char* id : {"gone", "shell", "absent", "abs", "quoted"})
        EXPECT_FALSE(apps->applicationFor(id)) << id;
    EXPECT_TRUE(apps->applicationFor("present"));
    const auto twin = apps->applicationFor("Twin");
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->id, "b");
    ASSERT_FALSE(log.lines.empty());
    // The user's folder comes first and holds only gone.desktop, so the first entry to be passed
    // over and logged is that one.
    EXPECT_NE(log.lines.front().message.find("gone.desktop"), std::string::npos);
}

TEST_F(InstalledApplicationsTest, AnEntryTooLargeToBeRealIsPassedOverUnread) {
    // Valid at its start, padded (sparse) to one byte over the cap.
    const fs::path huge = user / "huge.desktop";
    write(huge, entry("huge", "StartupWMClass=Huge\n"));
    fs::resize_file(huge, maximumEntrySize + 1);
    write(system / "huge.desktop", entry("system-huge"));
    // Declares the same class as the oversized file, so asking for "Huge" shows that the class in
    // the unread file does not count, while asking for "huge" goes by id.
    write(system / "small.desktop", entry("small", "StartupWMClass=Huge\n"));

    // The huge copy still hides the system's entry of its id, as any unusable user copy does.
    EXPECT_FALSE(apps->applicationFor("huge"));
    const auto small = apps->applicationFor("Huge");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->id, "small");
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines.front().message.find(huge.string()), std::string::npos);
    EXPECT_NE(log.lines.front().message.find("larger than"), std::string::npos) << log.lines.front().message;
}

TEST_F(InstalledApplicationsTest, FindingReadsOneEntryPerTurnAndAnswersAsTheLookup) {
    for (const char* name : {"a", "b", "c", "d"})
        write(system / (std::string(name) + ".desktop"), entry(name));
    write(system / "e.desktop", entry("e", "StartupWMClass=Target\n"));
    write(system / "f.desktop", entry("f", "StartupWMClass=Target\n"));

    // For "Target" the search ends at e, the first entry to declare the class, so f is never read:
    // one turn for the listing and five for a to e. For "c" the match is only by id, and a later
    // entry could still declare c as its class, so all six are read before it answers, as they are
    // when nothing matches.
    struct Case {
        std::string identifier;
        std::optional<std::string> id;
        int turns; // the listing, then one per entry read
    } const cases[] = {
        {"Target", "e", 1 + 5},
        {"c", "c", 1 + 6},
        {"Nothing", std::nullopt, 1 + 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        // The outer optional tells whether an answer has come, the inner one whether an
        // application was found. A single optional could not tell "not found" from "no answer
        // yet".
        std::optional<std::optional<InstalledApplication>> answer;
        apps->findApplication(c.identifier, [&](std::optional<InstalledApplication> found) {
            EXPECT_FALSE(answer) << "answered twice";
            answer = std::move(found);
        });
        int turns = 0;
        // Also stops when the loop has nothing left to run, so a search that never answers fails
        // the test instead of hanging it.
        while (!answer && loop.runOnce())
            ++turns;
        ASSERT_TRUE(answer);
        EXPECT_EQ(turns, c.turns);
        EXPECT_EQ(answer->has_value() ? std::optional<std::string>((*answer)->id) : std::nullopt, c.id);
        // The search in turns and the direct lookup must agree, whichever way the entry was
        // matched.
        EXPECT_EQ(*answer, apps->applicationFor(c.identifier));
    }

    // Nothing arrives once the applications are gone.
    bool answered = false;
    apps->findApplication("Target", [&](std::optional<InstalledApplication>) { answered = true; });
    apps.reset();
    // Runs whatever the search had still queued, which must neither answer nor touch the destroyed
    // object.
    loop.runUntilIdle();
    EXPECT_FALSE(answered);
}

TEST_F(InstalledApplicationsTest, StartsTheArgumentVectorWithoutAShell) {
    const fs::path out = root / "out.txt";
    const fs::path program = recorder(out);
    // The dollar sign passes through three layers: the C++ literal's four backslashes are two in
    // the file, undoing the file's escapes leaves one, and the quoting rules use that one up to
    // give a plain $. A shell would have expanded $HOME and run id after the semicolon.
    write(user / "rec.desktop",
          entry("\"" + program.string() + "\" %U \"two words\" \"\\\\$HOME;id\" 100%% --x=%f"));
    const auto application = apps->applicationFor("rec");
    ASSERT_TRUE(application);

    const LaunchResult result = open(*application);
    ASSERT_TRUE(result.pid) << result.error;
    EXPECT_TRUE(result.error.empty());

    ASSERT_TRUE(eventually(loop, [&] { return fs::exists(out); }));
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // %U leaves no argument behind, not even an empty one, while --x=%f keeps its --x= part. The
    // last line is no argument but the target of the child's stdin.
    EXPECT_EQ(lines, (std::vector<std::string>{"two words", "$HOME;id", "100%", "--x=", "/dev/null"}));

    // The finished child is reaped by the loop: it does not linger as a zombie.
    const pid_t pid = *result.pid;
    // Signal 0 only asks whether the process exists. A zombie still does, so ESRCH shows that its
    // exit status was collected.
    EXPECT_TRUE(eventually(loop, [&] { return ::kill(pid, 0) == -1 && errno == ESRCH; }));
}

TEST_F(InstalledApplicationsTest, AProgramThatCannotStartReportsWhy) {
    // Built by hand instead of looked up, so the failure comes from starting the program and not
    // from finding an entry; x.desktop need not exist.
    const LaunchResult missing =
        open({"missing", "Missing", {"quillmar-no-such-program"}, user / "x.desktop"});
    EXPECT_FALSE(missing.pid);
    EXPECT_EQ(missing.error, "No such file or directory");

    const fs::path notExecutable = root / "bin" / "plain";
    // Written without execute permission, so the file is found but the system refuses to run it.
    // That reason must reach the result just as the missing program's did.
    write(notExecutable, "#!/bin/sh\n");
    const LaunchResult refused = open({"plain", "Plain", {notExecutable.string()}, user / "x.desktop"});
    EXPECT_FALSE(refused.pid);
    EXPECT_EQ(refused.error, "Permission denied");

    // With no arguments there is no program to name. The result must still be a failure with some
    // reason, though its wording is left open.
    const LaunchResult empty = open({"empty", "Empty", {}, user / "x.desktop"});
    EXPECT_FALSE(empty.pid);
    EXPECT_FALSE(empty.error.empty());
}

} // namespace
} // namespace quillmar
