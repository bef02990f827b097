#pragma once

// The keyboard window switcher: collects the windows and applications to switch to, opens a panel of
// tiles on the screen under the pointer, moves the selection with the keys, and activates the choice
// when the shortcut's modifiers go up, on Return or on a click; Escape, a click elsewhere and the loss
// of the keyboard close it without activating anything.
//
// One per run, made by the coordinator on first use and destroyed before it. Main loop only; every
// callback and posted activation checks that the switcher still exists.

#include "models/Localizer.hpp"
#include "models/VisibleWindow.hpp"
#include "runtime/ScopedTask.hpp"
#include "runtime/Task.hpp"
#include "runtime/WeakGuard.hpp"
#include "services/SwitcherLogic.hpp"
#include "services/SwitcherPlatform.hpp"
#include "services/SwitcherPort.hpp"
#include "services/SwitcherViewPort.hpp"
#include "services/WindowSwitcher.hpp"
#include "services/WindowSwitcherEntry.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillmar {

class WindowSwitcherController final : public WindowSwitcher {
public:
    WindowSwitcherController(SwitcherPort& coordinator, SwitcherPlatform platform, SwitcherViewPort& view,
                             const Localizer& localizer);
    ~WindowSwitcherController() override;
    WindowSwitcherController(const WindowSwitcherController&) = delete;
    WindowSwitcherController& operator=(const WindowSwitcherController&) = delete;

    void show() override;
    // Closes the panel and stops watching keys, modifiers and clicks; harmless when closed.
    void dismiss();

    bool isOpen() const { return open_; }
    // The entries of the current opening, shown ones only; empty while closed.
    const std::vector<WindowSwitcherEntry>& entries() const { return entries_; }
    int selection() const { return selection_; }
    int columns() const { return columns_; }

private:
    void build(const std::vector<WindowServer::VisibleWindow>& visible);
    AppIcon icon(std::int32_t pid);
    void fillIcons();

    void startCaptures(const std::vector<WindowServer::VisibleWindow>& visible);
    static Task<void> captureThumbnail(WeakGuard alive, WindowSwitcherController* self, int index,
                                       std::uint32_t windowID);
    void thumbnailArrived(int index, const WindowImage& image);

    void handle(const KeyPress& key);
    void move(SwitcherLogic::Direction direction);
    void activate(int index);
    void activateApplication(std::int32_t pid);
    void startReleaseTracking();
    void watchClicks();
    void clicked(const MonitoredEvent& event);
    void modifiersChanged(const MonitoredEvent& event);

    SwitcherPort& coordinator_;
    SwitcherPlatform platform_;
    SwitcherViewPort& view_;
    const Localizer& localizer_;

    // The panel is shown.
    bool open_ = false;
    // The panel's frame in the global space, for telling clicks on it from clicks elsewhere.
    Rect panelFrame_{};
    std::vector<WindowSwitcherEntry> entries_;
    int selection_ = 0;
    int columns_ = 1;
    // One capture per thumbnail of the current opening; dropping them cancels them.
    std::vector<ScopedTask> captureTasks_;
    std::optional<EventMonitorToken> clickMonitor_;
    // The keyboard is held, which stands for the panel being key.
    bool grabbing_ = false;
    std::vector<EventMonitorToken> releaseMonitors_;
    std::uint64_t releaseModifiers_ = 0;

    LifetimeGuard guard_; // last: destroyed first
};

} // namespace quillmar
