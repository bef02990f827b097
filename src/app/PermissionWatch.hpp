#pragma once

// Accessibility trust and the screen-capture permission, read again every few seconds and whenever
// asked. It publishes what it reads and tells the coordinator when trust comes or goes; a command that
// needs window control and finds no trust says so once and shows the settings where it is granted.

#include "models/Localizer.hpp"
#include "models/SettingsSection.hpp"
#include "platform/Accessibility.hpp"
#include "platform/Permissions.hpp"
#include "runtime/Loop.hpp"
#include "runtime/Published.hpp"
#include "runtime/RepeatingTimer.hpp"
#include "runtime/Task.hpp"
#include "runtime/WeakGuard.hpp"

#include <functional>
#include <string>

namespace quillmar {

// What the permission watch publishes and tells of the coordinator.
struct PermissionView {
    Published<bool>& trusted;
    Published<bool>& screenCaptureGranted;
    Published<std::string>& message;
    // Trust came back; the permission text, if shown, is already gone.
    std::function<void()> trustGained;
    // Trust went away: whatever needs it stops and forgets its windows.
    std::function<void()> trustLost;
    std::function<void(SettingsSection)> showSettings;
};

class PermissionWatch {
public:
    PermissionWatch(Loop& loop, Accessibility& accessibility, Permissions& permissions,
                    const Localizer& localizer, PermissionView view);

    // Reads the permissions again every few seconds until stopped.
    void start();
    // Once stopped, no reading starts again by itself.
    void stop();

    // Reads both permissions and publishes a change; a change of trust is reported.
    void check();
    // Whether window control is trusted now; if not, the permission text is the message, and the
    // settings open on the first refusal since trust last changed.
    bool requireWindowControl();

    // "Enable Quillmar in …", localized once.
    const std::string& message() const { return message_; }

private:
    static Task<void> scheduledCheck(WeakGuard alive, PermissionWatch* self);

    Loop& loop_;
    Accessibility& accessibility_;
    Permissions& permissions_;
    const Localizer& localizer_;
    PermissionView view_;
    const std::string message_;
    RepeatingTimer timer_;
    bool presentedHelp_ = false;
    bool stopped_ = false;

    LifetimeGuard guard_; // last: expires first
};

} // namespace quillmar
