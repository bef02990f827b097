// The program: Quillmar on the X11 desktop of $DISPLAY, with its tray menu and settings window.

#include "app/QuillmarApp.hpp"
#include "app/RefreshLoop.hpp"
#include "platform/FileUserDefaults.hpp"
#include "platform/StderrLog.hpp"
#include "platform/WorkspaceEventsWithWake.hpp"
#include "platform/linux/ChildReaper.hpp"
#include "platform/linux/DesktopFiles.hpp"
#include "platform/linux/LinuxFiles.hpp"
#include "platform/linux/LinuxInstalledApplications.hpp"
#include "platform/linux/LinuxLoginItem.hpp"
#include "platform/linux/XdgURLOpener.hpp"
#include "platform/x11/X11Platform.hpp"
#include "program/SingleInstance.hpp"
#include "program/SleepWatch.hpp"
#include "program/TerminationSignals.hpp"
#include "runtime/Subscription.hpp"
#include "runtime/qt/QtLoop.hpp"
#include "views/QtDialogs.hpp"
#include "views/QtInteractiveFeatures.hpp"
#include "views/QtProgramHost.hpp"
#include "views/SettingsWindow.hpp"
#include "views/StatusMenuView.hpp"
#include "views/SymbolIcon.hpp"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quillmar {
namespace {

int fail(const std::string& line) {
    std::fprintf(stderr, "quillmar: %s\n", line.c_str());
    return 1;
}

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

std::string missingInterfaces(const Platform& platform) {
    std::string missing;
    const auto note = [&](bool present, const char* name) {
        if (!present)
            missing += missing.empty() ? name : std::string(", ") + name;
    };
    note(platform.workspaceEvents, "workspace events");
    note(platform.applications, "application control");
    note(platform.pointer, "pointer");
    note(platform.permissions, "permissions");
    note(platform.loginItem, "login item");
    note(platform.files, "files");
    note(platform.eventMonitors, "event monitors");
    note(platform.capture, "window capture");
    note(platform.keyboardGrab, "keyboard grab");
    note(platform.icons, "application icons");
    note(platform.installedApplications, "installed applications");
    return missing;
}

// Answers a test session's "idle" question once the program has launched, no placement runs and no
// refresh is scheduled. A round trip to the server first, so the events it sent before the question are
// read before the program is judged idle.
class IdleAnswers {
public:
    IdleAnswers(QtLoop& loop, QuillmarApp& app, X11Platform& x11) : loop_(loop), app_(app), x11_(x11) {}

    void ask(std::function<void()> answer) {
        X11Connection& events = x11_.desktop().events().connection();
        std::free(xcb_get_input_focus_reply(events.xcb(), xcb_get_input_focus(events.xcb()), nullptr));
        x11_.desktop().events().requestsMade();
        // Behind what that posted.
        loop_.post([this, answer = std::move(answer)]() mutable { check(std::move(answer)); });
    }

private:
    static constexpr std::chrono::milliseconds interval{10};

    void check(std::function<void()> answer) {
        AppCoordinator& coordinator = app_.coordinator();
        if (app_.ready() && !coordinator.busy.get() && !coordinator.refreshLoop().scheduled()) {
            answer();
            return;
        }
        loop_.postAfter(interval, [this, answer = std::move(answer)]() mutable { check(std::move(answer)); });
    }

    QtLoop& loop_;
    QuillmarApp& app_;
    X11Platform& x11_;
};

int serve(QApplication& application, QtLoop& loop, X11Platform& x11, UserDefaults& defaults,
          SingleInstance& instance, TerminationSignals& terminationSignals) {
    ChildReaper reaper(loop);
    XdgURLOpener urls(reaper);
    LinuxLoginItem loginItem = LinuxLoginItem::fromEnvironment();
    LinuxFiles files;
    LinuxInstalledApplications installed(loop, x11.desktop().log(), applicationFolders());
    Platform platform =
        x11.bundle(loop, loop, X11Platform::Supplied{urls, defaults, files, loginItem, installed});
    std::optional<WorkspaceEventsWithWake> workspaceEvents;
    if (platform.workspaceEvents) {
        workspaceEvents.emplace(*platform.workspaceEvents, loop);
        platform.workspaceEvents = &*workspaceEvents;
    }
    if (!platform.complete())
        return fail("this build's X11 backend lacks " + missingInterfaces(platform));
    // Connecting to the system bus blocks for a few milliseconds: it waits until the tray icon is up
    // (a wake-up in the first moments after start has nothing to mend).
    std::optional<SleepWatch> sleep;

    Localizer localizer(userLocale([](const char* name) { return std::getenv(name); }));
    QtProgramHost program(loop);
    QuillmarApp* quillmar = nullptr;
    SettingsWindow settings(defaults, localizer,
                            MainMenuCommands{[&] { quillmar->about(); }, [&] { quillmar->settings(); },
                                             [&] { program.terminate(); }});
    QtInteractiveFeatures features(platform, localizer);
    QtDialogs dialogs([&] { return settings.window(); });
    SystemWorkspace& workspace = x11.workspace();
    AppPorts ports{program,
                   settings,
                   [&](AppCoordinator& coordinator) {
                       return std::make_unique<StatusMenuView>(coordinator, workspace, program, localizer);
                   },
                   features,
                   localizer,
                   dialogs};
    QuillmarApp app(platform, ports);
    quillmar = &app;

    const Subscription reopening = instance.onReopen.own([&] { program.reopen(); });
    // Only the private test sessions (scripts/x11-session) may ask whether the program is idle.
    IdleAnswers idle(loop, app, x11);
    Subscription idleQuestions;
    if (set("QUILLMAR_X11_SESSION"))
        idleQuestions =
            instance.onIdleQuestion.own([&](std::function<void()> answer) { idle.ask(std::move(answer)); });
    terminationSignals.watch([&](int) { program.terminate(); });
    // Without either connection no shortcut or window change reaches the program: end as when Qt's own
    // connection goes, but through the normal path, so the settings are saved.
    std::optional<std::string> lost;
    const Subscription connectionLost = x11.desktop().onConnectionLost.own([&](const std::string& reason) {
        lost = reason;
        program.terminate();
    });
    loop.post([&] { app.applicationDidFinishLaunching(); });
    loop.postAfter(std::chrono::milliseconds(250), [&] { sleep.emplace([&] { workspaceEvents->woke(); }); });
    const int status = application.exec();
    return lost ? fail(*lost) : status;
}

int run(int argc, char** argv) {
    if (!set("DISPLAY")) {
        if (set("WAYLAND_DISPLAY"))
            return fail("this Wayland session has no X11 display (DISPLAY is not set); Quillmar arranges "
                        "windows on X11 desktops only");
        return fail("no X11 display (DISPLAY is not set); start Quillmar inside an X11 desktop session");
    }
    const std::string display = std::getenv("DISPLAY");
    const auto folder = FileUserDefaults::standardFolder();
    if (!folder)
        return fail("no folder for the settings: neither XDG_CONFIG_HOME nor HOME is set to an absolute "
                    "path; set HOME to your home folder (or XDG_CONFIG_HOME to where settings belong)");
    // Before anything else, so that a signal during start-up still ends the program cleanly.
    TerminationSignals terminationSignals;

    StderrLog log;
    std::string error;
    // Before Qt's own connection, which would abort the program on a display it cannot open.
    std::unique_ptr<X11Platform> x11 = X11Platform::open(nullptr, log, error);
    if (!x11)
        return fail("cannot use the X11 display " + display + ": " + error);

    // Our own windows must be X11 windows too, even where Qt would choose Wayland.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmar"));
    QApplication::setDesktopFileName(QStringLiteral("quillmar"));
    // Closing the settings window only hides it; the program lives in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(symbolIcon("quillmar"));

    SingleInstance instance(SingleInstance::socketPath(display));
    switch (instance.claim()) {
    case SingleInstance::Claim::forwarded:
        return 0;
    case SingleInstance::Claim::failed:
        return fail(instance.error());
    case SingleInstance::Claim::first:
        break;
    }

    FileUserDefaults defaults(*folder);

    QtLoop loop;
    const int status = serve(application, loop, *x11, defaults, instance, terminationSignals);
    // The backend stops watching its connection on the loop, so it goes first.
    x11.reset();
    return status;
}

} // namespace
} // namespace quillmar

int main(int argc, char** argv) {
    return quillmar::run(argc, argv);
}
