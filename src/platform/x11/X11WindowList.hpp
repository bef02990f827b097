#pragma once

// The window-server list: the managed clients front to back as the server stacks them, read in one pass.
// Windows of other desktops are listed too (off screen), so "all windows" covers every desktop.

#include "platform/WindowList.hpp"
#include "platform/x11/X11Desktop.hpp"

namespace quillmar {

class X11WindowList final : public WindowList {
public:
    explicit X11WindowList(X11Desktop& desktop) : desktop_(desktop) {}
    std::optional<std::vector<WindowListEntry>> copyWindowInfo(std::uint32_t options) override;

private:
    X11Desktop& desktop_;
};

} // namespace quillmar
