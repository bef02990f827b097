#pragma once

// Bringing a process forward by its windows: the front-most managed window of the process (one that
// is not minimized when it has such a window) is activated with `_NET_ACTIVE_WINDOW`, after a switch
// to its desktop when it lies on another one. The requests go to the window manager and are not
// waited for. X has no hidden applications, so there is nothing to unhide.

#include "platform/ApplicationControl.hpp"
#include "platform/x11/X11Desktop.hpp"

#include <vector>

namespace quillmar {

class X11ApplicationControl final : public ApplicationControl {
public:
    explicit X11ApplicationControl(X11Desktop& desktop) : desktop_(desktop) {}

    bool activate(std::int32_t pid, ActivationOptions options) override;
    bool unhide(std::int32_t pid) override;

private:
    // The process's managed windows, front to back.
    std::vector<const X11WindowInfo*> windowsOf(X11Pass& pass, std::int32_t pid);

    X11Desktop& desktop_;
};

} // namespace quillmar
