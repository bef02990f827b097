#pragma once

// Stack hovering: remembers the stacks and cascades the placement batches lay out and keeps them
// current; while there are any, it watches the pointer, previews the covered window whose visible strip
// the pointer rests on, and after a click inside a stacked window (or any focus change the coordinator
// reports) brings the focused window forward within its stack through one placement batch.
//
// Bookkeeping and monitoring are in StackHover.cpp, hover detection and the preview in
// StackHover+Preview.cpp, promotion in StackHover+Promotion.cpp.

#include "layouts/TilingEngine.hpp"
#include "models/ManagedWindow.hpp"
#include "models/Rect.hpp"
#include "models/StackRevealMode.hpp"
#include "models/VisibleWindow.hpp"
#include "models/WindowID.hpp"
#include "platform/EventMonitors.hpp"
#include "platform/Pointer.hpp"
#include "platform/Screens.hpp"
#include "platform/SystemWorkspace.hpp"
#include "platform/WindowCapture.hpp"
#include "platform/WindowList.hpp"
#include "runtime/Loop.hpp"
#include "runtime/RepeatingTimer.hpp"
#include "runtime/ScopedTask.hpp"
#include "runtime/Task.hpp"
#include "runtime/WeakGuard.hpp"
#include "services/StackHoverMonitor.hpp"
#include "services/StackHoverTarget.hpp"
#include "services/StackPreviewPort.hpp"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace quillmar {

class StackHoverPort;

// What stack hovering uses of the platform directly.
struct StackHoverPlatform {
    Loop& loop;
    EventMonitors& events;
    Pointer& pointer;
    Screens& screens;
    WindowList& windowList;
    SystemWorkspace& workspace;
    WindowCapture& capture;
};

class StackHover final : public StackHoverMonitor {
public:
    // One known stack or cascade.
    struct Stack {
        // The members with their last known frames.
        StackHoverTarget::Members frames;
        Rect area;
        TilingEngine::StackStyle style = TilingEngine::StackStyle::desktop;
        StackRevealMode mode = StackRevealMode::automatic;
        bool cascade = false;

        TilingEngine::StackReveal reveal() const { return StackHoverTarget::reveal(mode, area, cascade); }
    };

    // The preview on screen.
    struct Preview {
        ManagedWindow window;
        // Its window-server entry when the preview began; its frame is the one the strip test uses.
        WindowServer::VisibleWindow source;
        // The frames of the windows in front of it that overlap it.
        std::vector<Rect> coveredBy;
        TilingEngine::StackReveal reveal = TilingEngine::StackReveal::top;
        std::string title;
        // The pointer in the platform's screen space when the preview appeared.
        Point anchor;
    };

    // The coordinator outlives the monitor, and so do the platform and the panel.
    StackHover(StackHoverPort& coordinator, StackHoverPlatform platform, StackPreviewPort& panel);
    ~StackHover() override;
    StackHover(const StackHover&) = delete;
    StackHover& operator=(const StackHover&) = delete;

    void clearGroups() override { groups_.clear(); }
    void dismiss() override;
    void schedulePromotion() override;
    void updateMonitoring() override;
    void placed(const std::vector<FrameResult>& results, const std::vector<StackPlacement>& stacks) override;
    void reconcile(const std::vector<ManagedWindow>& windows) override;
    // Forgets every group and stops watching.
    void reset();

    const std::vector<Stack>& groups() const { return groups_; }
    const std::unordered_set<WindowID>& hoveredIDs() const { return hoveredIDs_; }
    const std::optional<Preview>& preview() const { return preview_; }
    bool isMonitoring() const { return pointerTimer_.isValid(); }
    // The reveal of the first group holding the window; `top` when none does.
    TilingEngine::StackReveal reveal(const WindowID& id) const;

private:
    struct Resolved {
        ManagedWindow window;
        WindowServer::VisibleWindow entry;
        // The on-screen list the entry was found in, front to back.
        std::vector<WindowServer::VisibleWindow> list;
    };

    // Bookkeeping and monitoring.
    void track(EventType type);
    // The pointer in the global space.
    Point pointer();
    bool buttonsPressed();
    // Keeps the members' windows redirected for capture while they are members.
    void updateWatch();

    // Hover detection and the preview.
    void handle(bool moving);
    bool hoverPossible(bool moving);
    void show(const WindowImage& image, const std::string& title, Point anchor);
    static Task<void> previewAfterDelay(WeakGuard alive, StackHover* self, Duration delay);
    static Task<void> beginPreview(WeakGuard alive, StackHover* self);
    static Task<std::optional<Resolved>> resolve(WeakGuard alive, StackHover* self);
    static Task<void> refreshPreview(WeakGuard alive, StackHover* self, Preview shown);

    // Promotion.
    static Task<void> promoteAfterDelay(WeakGuard alive, StackHover* self);
    static Task<void> promoteFocusedWindow(WeakGuard alive, StackHover* self);

    StackHoverPort& coordinator_;
    StackHoverPlatform platform_;
    StackPreviewPort& panel_;

    std::vector<Stack> groups_;
    // One platform monitor stands for the global and the local one.
    std::optional<EventMonitorToken> monitor_;
    RepeatingTimer pointerTimer_;
    std::optional<Point> lastPointer_;
    ScopedTask pending_;
    ScopedTask refresh_;
    ScopedTask promotion_;
    std::unordered_set<WindowID> hoveredIDs_;
    std::optional<Preview> preview_;
    bool pointerDragged_ = false;
    std::unordered_set<WindowID> watchedIDs_;
    std::optional<CaptureWatchToken> watch_;

    LifetimeGuard guard_; // last: destroyed first, so late callbacks and tasks see it gone
};

} // namespace quillmar
