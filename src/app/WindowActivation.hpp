#pragma once

// Brings a chosen window or application forward: one particular window through the window-server
// focus where the platform offers it, else by raising through accessibility and activating its
// process; a window on another workspace by its window-server number; an application as a whole.
// Each activation runs as a task of its own that holds this part weakly and logs what it did.

#include "app/ProgramHost.hpp"
#include "models/DisplayInfo.hpp"
#include "models/Localizer.hpp"
#include "models/ManagedWindow.hpp"
#include "models/RunningApp.hpp"
#include "models/VisibleWindow.hpp"
#include "models/WindowID.hpp"
#include "platform/Platform.hpp"
#include "runtime/Published.hpp"
#include "runtime/Task.hpp"
#include "runtime/WeakGuard.hpp"
#include "services/AccessibilityService.hpp"
#include "services/WindowFocus.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

// What an activation reads and tells of the coordinator.
struct ActivationView {
    const Published<std::vector<ManagedWindow>>& windows;
    const Published<std::vector<DisplayInfo>>& displays;
    // Where a window the window manager did not raise is reported.
    Published<std::string>& message;
    // The running regular applications, in the workspace's order.
    std::function<std::vector<RunningApp>()> applications;
    // Reads the focused window again.
    std::function<void()> updateFocus;
    std::function<void(bool reflow)> requestRefresh;
    // A window was brought forward: its stack may show it.
    std::function<void()> windowActivated;
};

class WindowActivation {
public:
    // The log category of the activation diagnostics.
    static constexpr std::string_view focusCategory = "Focus";

    WindowActivation(const Platform& platform, AccessibilityService& ax, ProgramHost& program,
                     const Localizer& localizer, ActivationView view);

    void activate(const WindowID& id);
    void activateOtherSpaceWindow(std::int32_t pid, std::uint32_t windowID, const std::string& title);
    void activateApplication(std::int32_t pid);

    // The running application with that pid, unless it terminated.
    std::optional<RunningApplication> runningApplication(std::int32_t pid);

private:
    std::optional<WindowServer::VisibleWindow> firstEntry(std::uint32_t windowID);
    void log(const std::string& line);

    static Task<bool> focusSingleWindow(WeakGuard alive, WindowActivation* self, WindowID id);
    static Task<bool> waitForWindow(WeakGuard alive, WindowActivation* self, std::uint32_t windowID,
                                    int limitMilliseconds);
    static Task<void> activateTask(WeakGuard alive, WindowActivation* self, WindowID id);
    static Task<void> otherSpaceTask(WeakGuard alive, WindowActivation* self, std::int32_t pid,
                                     std::uint32_t windowID, std::string title);
    static Task<void> applicationTask(WeakGuard alive, WindowActivation* self, std::int32_t pid);

    Loop& loop_;
    SystemWorkspace& workspace_;
    WindowList& windowList_;
    ApplicationControl& applicationControl_;
    Log& log_;
    AccessibilityService& ax_;
    ProgramHost& program_;
    const Localizer& localizer_;
    ActivationView view_;
    WindowFocus windowFocus_;

    LifetimeGuard guard_; // last: expires first
};

} // namespace quillmar
