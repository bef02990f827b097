// The coordinator's commands over real clients: stacking with the second alignment pass, a zone layout,
// a workspace restore that starts its missing application from a desktop entry, and the login item.
// The desktop-entry and autostart folders are temporary, named through the environment only for the
// test that needs them.

#include "X11CoordinatorFixture.hpp"
#include "app/RefreshLoop.hpp"

#include "layouts/CoordinateConverter.hpp"
#include "layouts/Geometry.hpp"
#include "layouts/TilingEngine.hpp"
#include "models/DefaultLayouts.hpp"
#include "models/Workspace.hpp"
#include "platform/linux/DesktopFiles.hpp"
#include "platform/linux/LinuxInstalledApplications.hpp"
#include "platform/linux/LinuxLoginItem.hpp"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace quillmar {
namespace {

using namespace x11test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A folder of its own under the temporary folder, removed with everything in it at the end.
struct ScopedFolder {
    ScopedFolder() {
        std::string pattern = (fs::temp_directory_path() / "quillmar-x11-commands.XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~ScopedFolder() {
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
    fs::path path;
};

// An environment variable set for the scope, then put back as it was (or unset again).
struct ScopedVariable {
    ScopedVariable(const char* variable, const fs::path& value) : name(variable) {
        if (const char* old = std::getenv(variable))
            previous = old;
        ::setenv(variable, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (previous)
            ::setenv(name, previous->c_str(), 1);
        else
            ::unsetenv(name);
    }
    const char* name;
    std::optional<std::string> previous;
};

class X11Commands : public X11Coordinator {
protected:
    // Whether every one of `frames` is held, within 2 px, by a client of its own.
    bool eachTakenOnce(const std::vector<Rect>& frames, const std::vector<xcb_window_t>& clients) {
        std::vector<xcb_window_t> used;
        for (const Rect& frame : frames) {
            const auto found = std::find_if(clients.begin(), clients.end(), [&](xcb_window_t w) {
                return Geometry::approximatelyEqual(frameOf(w), frame, 2);
            });
            if (found == clients.end() || std::find(used.begin(), used.end(), *found) != used.end())
                return false;
            used.push_back(*found);
        }
        return true;
    }

    bool settled() { return !coordinator->busy.get() && !coordinator->refreshLoop().scheduled(); }

    std::vector<Started> logos(const std::string& prefix, int count) {
        std::vector<Started> clients;
        for (int i = 1; i <= count; ++i) {
            const std::string title = prefix + " " + std::to_string(i);
            const std::string geometry = "240x180+" + std::to_string(60 * i) + "+" + std::to_string(40 * i);
            clients.push_back(start(*x, {"xlogo", "-title", title, "-geometry", geometry}, title));
        }
        return clients;
    }

    static std::vector<xcb_window_t> windowsOf(const std::vector<Started>& clients) {
        std::vector<xcb_window_t> list;
        for (const Started& c : clients)
            list.push_back(c.window);
        return list;
    }
};

TEST_F(X11Commands, StackingThreeLogosGivesTheTitleBarStack) {
    std::vector<Started> clients = logos("Stack Logo", 3);
    for (const Started& c : clients)
        ASSERT_NE(c.window, XCB_NONE);
    startCoordinator();
    ASSERT_TRUE(loop->runUntil([&] { return coordinator->windows.get().size() == 3; }, 10s));
    const DisplayInfo display = coordinator->displays.get().front();
    const Rect area = coordinator->area(display);
    ASSERT_LT(area.width() / area.height(), 4.0) << "automatic reveal shows the title bars";

    // Title bars: a strip of 52 per window below the one before it; each window is as wide as the area
    // and shorter by the two strips of the others.
    const Rect back{area.minX(), area.minY(), area.width(), area.height() - 2 * 52};
    const std::vector<Rect> expected{back, back.offsetBy(0, 52), back.offsetBy(0, 104)};
    coordinator->arrange(false, std::nullopt);
    EXPECT_TRUE(loop->runUntil([&] { return eachTakenOnce(expected, windowsOf(clients)); }, 5s));
    ASSERT_TRUE(loop->runUntil([&] { return settled(); }, 5s));
    EXPECT_EQ(coordinator->message.get(), "3 windows aligned in the stack.");
    EXPECT_TRUE(eachTakenOnce(expected, windowsOf(clients)));
}

TEST_F(X11Commands, AStackRealignsAroundTheSizeAnXtermReallyTook) {
    std::vector<Started> clients = logos("Align Logo", 2);
    for (const Started& c : clients)
        ASSERT_NE(c.window, XCB_NONE);
    startCoordinator();
    ASSERT_TRUE(loop->runUntil([&] { return coordinator->windows.get().size() == 2; }, 10s));
    const DisplayInfo display = coordinator->displays.get().front();
    const Rect area = coordinator->area(display);
    const Size planned{area.width(), area.height() - 2 * 52};

    // The xterm's base height is twice its inner border, its height step a line of 13: the border is
    // chosen so that under this manager's decorations the planned height falls half a line short.
    const auto logo = readWindow(*x, clients.front().window, X11Fields::geometry);
    ASSERT_TRUE(logo);
    const int inner = static_cast<int>(planned.height - logo->extents.top - logo->extents.bottom);
    int border = 1;
    while (border < 7 && ((inner - 2 * border) % 13 < 5 || (inner - 2 * border) % 13 > 9))
        ++border;
    clients.push_back(start(*x,
                            {"xterm", "-fn", "fixed", "-b", std::to_string(border), "-title", "Align Term",
                             "-geometry", "60x15+500+300"},
                            "Align Term"));
    ASSERT_NE(clients.back().window, XCB_NONE);
    // The xterm in front: a shorter front window centres the whole stack anew.
    ASSERT_EQ(run({"xdotool", "windowactivate", "--sync", std::to_string(clients.back().window)}), 0);
    ASSERT_TRUE(loop->runUntil(
        [&] {
            const auto& focused = coordinator->focused.get();
            return coordinator->windows.get().size() == 3 && focused && focused->title == "Align Term";
        },
        2s));

    coordinator->arrange(false, std::nullopt);
    ASSERT_TRUE(coordinator->busy.get());
    ASSERT_TRUE(loop->runUntil([&] { return settled(); }, 5s));
    barrier();

    std::vector<Rect> frames;
    for (const Started& c : clients)
        frames.push_back(frameOf(c.window));
    const Rect term = frames.back();
    // openbox and icewm size a client by its steps, so the xterm falls short of the planned size; xfwm4
    // and fluxbox give a pager's request the size asked for, and then there is no shortfall to realign
    // around.
    const std::string manager = windowManager();
    const bool bySteps = manager == "openbox" || manager == "icewm";
    EXPECT_EQ(!Geometry::approximatelyEqual(Rect{term.origin, planned}, term, 2), bySteps)
        << "the xterm's size steps keep it from the planned size under " << manager;
    EXPECT_LE(term.width(), planned.width + 2);
    EXPECT_LE(term.height(), planned.height + 2);

    // Back to front is top to bottom; the targets come from the sizes the windows have.
    std::vector<Rect> ordered = frames;
    std::sort(ordered.begin(), ordered.end(), [](Rect a, Rect b) { return a.minY() < b.minY(); });
    EXPECT_EQ(ordered.back(), term) << "the focused window is the front one";
    std::vector<Size> sizes;
    for (const Rect& frame : ordered)
        sizes.push_back(frame.size);
    const std::vector<Rect> targets = TilingEngine::stack(sizes, area, TilingEngine::StackStyle::desktop,
                                                          coordinator->preferences().stackReveal);
    ASSERT_EQ(targets.size(), 3u);
    // Its shortfall (a part of one text line) centres the stack anew, so every window moves.
    if (bySteps) {
        ASSERT_GT(targets[0].minY() - area.minY(), 2) << "the stack is centred on the xterm's real height";
    }
    for (std::size_t i = 0; i < targets.size(); ++i)
        EXPECT_TRUE(Geometry::approximatelyEqual(ordered[i], targets[i], 2))
            << "slot " << i << " at " << targets[i].minX() << "," << targets[i].minY() << " has a window at "
            << ordered[i].minX() << "," << ordered[i].minY();
    for (std::size_t i = 0; i + 1 < frames.size(); ++i)
        EXPECT_TRUE(std::abs(frames[i].width() - planned.width) <= 2 &&
                    std::abs(frames[i].height() - planned.height) <= 2)
            << "a logo takes the planned size";
    EXPECT_EQ(coordinator->message.get(), "3 windows aligned in the stack.");
}

TEST_F(X11Commands, QuartersPutsFourClientsInItsFourCells) {
    std::vector<Started> clients = logos("Quarter Logo", 4);
    for (const Started& c : clients)
        ASSERT_NE(c.window, XCB_NONE);
    startCoordinator();
    ASSERT_TRUE(loop->runUntil([&] { return coordinator->windows.get().size() == 4; }, 10s));
    const auto& layouts = coordinator->preferences().layouts;
    const auto quarters = std::find_if(layouts.begin(), layouts.end(),
                                       [](const CustomLayout& layout) { return layout.name == "Quarters"; });
    ASSERT_NE(quarters, layouts.end());
    ASSERT_EQ(quarters->id, DefaultLayouts::all()[1].id);

    const DisplayInfo display = coordinator->displays.get().front();
    const Rect area = Geometry::inset(display.usable, quarters->margin);
    std::vector<Rect> cells;
    for (const Zone& zone : quarters->zones)
        cells.push_back(Geometry::cell(zone.rect, area, quarters->gap));
    ASSERT_EQ(cells.size(), 4u);

    coordinator->applyCustom(*quarters);
    EXPECT_TRUE(loop->runUntil([&] { return eachTakenOnce(cells, windowsOf(clients)); }, 5s));
    ASSERT_TRUE(loop->runUntil([&] { return settled(); }, 5s));
    barrier();
    EXPECT_TRUE(eachTakenOnce(cells, windowsOf(clients)));
}

// The process of a running application with that identifier.
std::optional<pid_t> runningPid(SystemWorkspace& workspace, const std::string& bundle) {
    for (const RunningApplication& application : workspace.runningApplications())
        if (!application.terminated && application.bundleIdentifier == bundle)
            return application.pid;
    return std::nullopt;
}

TEST_F(X11Commands, RestoringStartsTheMissingApplicationFromItsEntryAndPlacesItsWindow) {
    ScopedFolder data;
    ASSERT_FALSE(data.path.empty());
    fs::create_directories(data.path / "applications");
    // A colour no other test uses tells this client from any other xlogo.
    std::ofstream(data.path / "applications" / "quillmar-restore-logo.desktop")
        << "[Desktop Entry]\nType=Application\nName=Restore Logo\n"
           "Exec=xlogo -bg SteelBlue -title \"Restored Logo\"\nStartupWMClass=XLogo\n";
    ScopedVariable dataHome("XDG_DATA_HOME", data.path);
    LinuxInstalledApplications installed(*loop, log, applicationFolders());
    bundle->installedApplications = &installed;

    ASSERT_TRUE(waitUntil([&] { return !runningPid(bundle->workspace, "XLogo"); }, 5s))
        << "no xlogo of an earlier test still runs";
    startCoordinator();
    const DisplayInfo display = coordinator->displays.get().front();
    const Rect fractions{0.1, 0.2, 0.4, 0.5};
    Workspace workspace =
        Workspace::make("Logo Desk", Tiling::grid, std::nullopt,
                        {WindowAssignment{"XLogo", "Restored Logo", std::nullopt, display.id, fractions}},
                        coordinator->displays.get(), true);
    coordinator->restore(workspace);

    std::optional<pid_t> pid;
    ASSERT_TRUE(
        loop->runUntil([&] { return (pid = runningPid(bundle->workspace, "XLogo")).has_value(); }, 5s));
    struct Stopped {
        pid_t pid;
        ~Stopped() {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    } stopped{*pid};
    std::ifstream commandFile("/proc/" + std::to_string(*pid) + "/cmdline");
    const std::string command((std::istreambuf_iterator<char>(commandFile)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(command, std::string("xlogo\0-bg\0SteelBlue\0-title\0Restored Logo\0", 41));

    const Rect saved = CoordinateConverter::denormalize(fractions, display.usable);
    auto placed = [&] {
        const auto windows = clientsTitled(*x, "Restored Logo");
        return windows.size() == 1 && Geometry::approximatelyEqual(frameOf(windows.front()), saved, 2);
    };
    EXPECT_TRUE(loop->runUntil(placed, 8s));
    ASSERT_TRUE(loop->runUntil([&] { return settled(); }, 5s));
    EXPECT_TRUE(placed());
    EXPECT_FALSE(coordinator->automatic.get());
    const std::string message = coordinator->message.get();
    EXPECT_TRUE(message.ends_with(" Automatic tiling is paused.")) << message;
    EXPECT_EQ(message.find("Skipped"), std::string::npos) << message;
}

TEST_F(X11Commands, TheLoginSwitchWritesAndRemovesTheAutostartEntry) {
    ScopedFolder config;
    ASSERT_FALSE(config.path.empty());
    ScopedVariable configHome("XDG_CONFIG_HOME", config.path);
    LinuxLoginItem item = LinuxLoginItem::fromEnvironment();
    bundle->loginItem = &item;
    startCoordinator();
    const fs::path entry = config.path / "autostart" / std::string(LinuxLoginItem::entryName);
    EXPECT_EQ(coordinator->loginStatus.get(), LoginItemStatus::notRegistered);

    coordinator->setLogin(true);
    EXPECT_EQ(coordinator->loginStatus.get(), LoginItemStatus::enabled);
    ASSERT_TRUE(fs::is_regular_file(entry));
    const auto executable = LinuxLoginItem::runningExecutable();
    ASSERT_TRUE(executable);
    EXPECT_EQ(readText(entry), LinuxLoginItem::entryText(*executable));
    EXPECT_EQ(coordinator->message.get(), "");

    coordinator->setLogin(false);
    EXPECT_EQ(coordinator->loginStatus.get(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(coordinator->message.get(), "");
}

} // namespace
} // namespace quillmar
