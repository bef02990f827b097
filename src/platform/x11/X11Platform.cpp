/*
 * Opens the X11 desktop, builds the platform's services on that one shared object and hands them
 * out as a bundle. Opening comes first and yields nothing when the desktop cannot be opened;
 * bundling then starts the desktop's watch on the loop and joins these services with the supplied
 * ones.
 */
#include "platform/x11/X11Platform.hpp"

namespace quillmar {

std::unique_ptr<X11Platform> X11Platform::open(const char* display, Log& log, std::string& error) {
    auto desktop = X11Desktop::open(display, log, error);
    if (!desktop)
        return nullptr;
    return std::unique_ptr<X11Platform>(new X11Platform(std::move(desktop)));
}

// Capture borrows the screens, while the keyboard grab and key translator borrow from the hot
// keys, so those must be constructed earlier, and the desktop before them all.
X11Platform::X11Platform(std::unique_ptr<X11Desktop> desktop)
    : desktop_(std::move(desktop)), accessibility_(*desktop_), windowList_(*desktop_),
      processFront_(*desktop_), screens_(*desktop_), hotKeys_(*desktop_), workspace_(*desktop_),
      workspaceEvents_(*desktop_), applicationControl_(*desktop_), pointer_(*desktop_),
      inputMonitors_(*desktop_), capture_(*desktop_, screens_), keyboardGrab_(*desktop_, hotKeys_),
      icons_(*desktop_), keyTranslator_(hotKeys_.grabs()) {}

// The bundle points into this object, which must therefore outlive it.
Platform X11Platform::bundle(Loop& loop, DescriptorWatcher& watcher, Supplied supplied) {
    desktop_->watch(loop, watcher);
    Platform platform{loop,        accessibility_, workspace_, supplied.urls, desktop_->log(),
                      windowList_, processFront_,  screens_,   hotKeys_,      supplied.defaults};
    platform.workspaceEvents = &workspaceEvents_;
    platform.applications = &applicationControl_;
    platform.pointer = &pointer_;
    platform.permissions = &permissions_;
    platform.loginItem = &supplied.loginItem;
    platform.files = &supplied.files;
    platform.eventMonitors = &inputMonitors_;
    platform.capture = &capture_;
    platform.keyboardGrab = &keyboardGrab_;
    icons_.useInstalledApplications(&supplied.installedApplications);
    platform.icons = &icons_;
    platform.installedApplications = &supplied.installedApplications;
    platform.keyTranslator = &keyTranslator_;
    return platform;
}

} // namespace quillmar
