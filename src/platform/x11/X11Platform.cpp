#include "platform/x11/X11Platform.hpp"

namespace quillmar {

std::unique_ptr<X11Platform> X11Platform::open(const char* display, Log& log, std::string& error) {
    auto desktop = X11Desktop::open(display, log, error);
    if (!desktop)
        return nullptr;
    return std::unique_ptr<X11Platform>(new X11Platform(std::move(desktop)));
}

X11Platform::X11Platform(std::unique_ptr<X11Desktop> desktop)
    : desktop_(std::move(desktop)), accessibility_(*desktop_), windowList_(*desktop_),
      processFront_(*desktop_), screens_(*desktop_), hotKeys_(*desktop_), workspace_(*desktop_),
      // Window images, the switcher's keyboard grab and application icons.
      capture_(*desktop_, screens_), keyboardGrab_(*desktop_, hotKeys_), icons_(*desktop_) {}

Platform X11Platform::bundle(Loop& loop, DescriptorWatcher& watcher, URLOpener& urls,
                             UserDefaults& defaults) {
    desktop_->watch(loop, watcher);
    Platform platform{loop,        accessibility_, workspace_, urls,     desktop_->log(),
                      windowList_, processFront_,  screens_,   hotKeys_, defaults};
    // Window images, the switcher's keyboard grab and application icons.
    platform.capture = &capture_;
    platform.keyboardGrab = &keyboardGrab_;
    platform.icons = &icons_;
    return platform;
}

} // namespace quillmar
