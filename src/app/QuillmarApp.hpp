#pragma once

// The program's life around the coordinator: it makes the coordinator, starts it once launching has
// finished, opens the settings when the user starts the program again, and stops the coordinator
// when the program ends. The Qt side of the program entry (main menu, tray, settings window, loop)
// drives it through the program host.
//
// A program may also end by exit() from below, which runs no destructor of ours (Qt calls it when its
// own X connection breaks): while this object lives, an exit handler first lets the settings change
// being written, and any handed over, finish. One at a time per process.

#include "app/AppCoordinator.hpp"

#include <memory>

namespace quillmar {

class QuillmarApp {
public:
    QuillmarApp(Platform platform, AppPorts ports);
    ~QuillmarApp();
    QuillmarApp(const QuillmarApp&) = delete;
    QuillmarApp& operator=(const QuillmarApp&) = delete;

    // Called once the program's loop runs.
    void applicationDidFinishLaunching();
    // The user started the program again: the settings open, once launching has finished.
    bool applicationShouldHandleReopen();
    void applicationWillTerminate();
    // The main menu's "Settings…" and "About Quillmar".
    void settings();
    void about();

    AppCoordinator& coordinator() { return *coordinator_; }
    bool ready() const { return ready_; }

private:
    std::unique_ptr<AppCoordinator> coordinator_;
    bool ready_ = false;
    Subscription reopen_;
    Subscription terminate_;
};

} // namespace quillmar
