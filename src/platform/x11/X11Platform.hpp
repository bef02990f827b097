#pragma once

// Every platform interface of the X11 backend over one shared desktop, for the program to hand to the
// services. The desktop outlives the adapters over it.

#include "platform/Platform.hpp"
#include "platform/x11/X11Accessibility.hpp"
#include "platform/x11/X11ApplicationControl.hpp"
#include "platform/x11/X11Desktop.hpp"
#include "platform/x11/X11HotKeys.hpp"
#include "platform/x11/X11InputMonitors.hpp"
#include "platform/x11/X11Permissions.hpp"
#include "platform/x11/X11Pointer.hpp"
#include "platform/x11/X11ProcessFront.hpp"
#include "platform/x11/X11Screens.hpp"
#include "platform/x11/X11SystemWorkspace.hpp"
#include "platform/x11/X11WindowList.hpp"
// Window images, the switcher's keyboard grab and application icons.
#include "platform/x11/X11AppIcons.hpp"
#include "platform/x11/X11KeyTranslator.hpp"
#include "platform/x11/X11KeyboardGrab.hpp"
#include "platform/x11/X11WindowCapture.hpp"
#include "platform/x11/X11WorkspaceEvents.hpp"

#include <memory>
#include <string>

namespace quillmar {

class X11Platform {
public:
    // None with a reason when the display cannot be opened. `display` null means $DISPLAY.
    static std::unique_ptr<X11Platform> open(const char* display, Log& log, std::string& error);

    X11Desktop& desktop() { return *desktop_; }
    Accessibility& accessibility() { return accessibility_; }
    WindowList& windowList() { return windowList_; }
    ProcessFront& processFront() { return processFront_; }
    Screens& screens() { return screens_; }
    HotKeys& hotKeys() { return hotKeys_; }
    SystemWorkspace& workspace() { return workspace_; }

    // Window images, the switcher's keyboard grab and application icons.
    X11WindowCapture& capture() { return capture_; }
    X11KeyboardGrab& keyboardGrab() { return keyboardGrab_; }
    X11AppIcons& icons() { return icons_; }

    // What the desktop provides besides X: opening addresses, keeping settings, files, the login item and
    // the installed applications (where desktop entries name icons). The program supplies them; they
    // outlive the bundle.
    struct Supplied {
        URLOpener& urls;
        UserDefaults& defaults;
        Files& files;
        LoginItem& loginItem;
        InstalledApplications& installedApplications;
    };

    // The bundle for the coordinator and services. Watches the event connection on `loop` from now on.
    Platform bundle(Loop& loop, DescriptorWatcher& watcher, Supplied supplied);

private:
    explicit X11Platform(std::unique_ptr<X11Desktop> desktop);

    std::unique_ptr<X11Desktop> desktop_;
    X11Accessibility accessibility_;
    X11WindowList windowList_;
    X11ProcessFront processFront_;
    X11Screens screens_;
    X11HotKeys hotKeys_;
    X11SystemWorkspace workspace_;

    X11WorkspaceEvents workspaceEvents_;
    X11ApplicationControl applicationControl_;
    X11Pointer pointer_;
    X11Permissions permissions_;
    X11InputMonitors inputMonitors_;
    X11WindowCapture capture_;
    X11KeyboardGrab keyboardGrab_;
    X11AppIcons icons_;
    X11KeyTranslator keyTranslator_;
};

} // namespace quillmar
