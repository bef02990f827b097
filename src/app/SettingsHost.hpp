#pragma once

// The window that hosts the settings view. The coordinator builds it once, on the first request, and
// keeps it; closing only hides it, so the same window with the same view state comes back.
//
// What an implementation must do:
// - build: make the window with the settings view over `coordinator` as its content (view state:
//   nothing being recorded, empty workspace and group names, "save only the selected windows" off),
//   with the title, identifier, content size and minimum size that `description` gives, resizable, hidden
//   rather than destroyed when closed; centre it on the screen, then restore the frame saved under its
//   autosave name (a saved frame wins) and keep saving it. Called once;
// - show: make the window key and bring it to the front (the coordinator activates the program
//   first);
// - close: hide it as the user's close would, running the will-close handler;
// - isVisible / hasAttachedSheet: whether it is shown, and whether a sheet such as the shortcut
//   recorder is attached to it;
// - onWillClose: call `handler` on the main loop each time the window is about to close, until the
//   subscription ends.

#include "models/Rect.hpp"
#include "runtime/Subscription.hpp"

#include <functional>
#include <string_view>

namespace quillmar {

class AppCoordinator;

struct SettingsWindowSpec {
    std::string_view title = "Quillmar Settings";
    std::string_view identifier = "Quillmar.Settings";
    Size contentSize{840, 625};
    Size minimumSize{740, 510};
    std::string_view autosaveName = "QuillmarSettings";
};

class SettingsHost {
public:
    virtual ~SettingsHost() = default;

    virtual void build(AppCoordinator& coordinator, const SettingsWindowSpec& description) = 0;
    virtual void show() = 0;
    virtual void close() = 0;
    virtual bool isVisible() const = 0;
    virtual bool hasAttachedSheet() const = 0;
    virtual Subscription onWillClose(std::function<void()> handler) = 0;
};

} // namespace quillmar
