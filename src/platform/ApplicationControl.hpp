#pragma once

// Brings another running application forward or shows it again, by process id.
//
// What an implementation must do:
// - activate: bring the application's front-most window forward and give it the focus, switching to
//   that window's desktop first when it lies on another one (X11: `_NET_CURRENT_DESKTOP`, then
//   `_NET_ACTIVE_WINDOW` with source indication 2 on the process's front-most managed window); with
//   `allWindows`, raise every window of the application (on its front-most window's desktop) and
//   activate the front-most one last. It returns at once: no wait for the window manager;
// - unhide: show a hidden application again (X11 has no hidden applications: it does nothing);
// - both answer false, doing nothing, when no running application has that pid, else true.

#include <cstdint>

namespace quillmar {

enum class ActivationOptions {
    none,
    allWindows,
};

class ApplicationControl {
public:
    virtual ~ApplicationControl() = default;

    virtual bool activate(std::int32_t pid, ActivationOptions options) = 0;
    virtual bool unhide(std::int32_t pid) = 0;
};

} // namespace quillmar
