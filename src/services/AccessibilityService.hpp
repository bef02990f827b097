#pragma once

// The one gateway to other applications' windows: it lists and identifies them, follows their
// notifications, moves and resizes them, raises and unminimizes them, and tells which stacked window
// lies under the pointer, all through the accessibility interface.
//
// Every operation starts with a hop through the loop, the way a call into a serial executor suspends
// its caller, and then runs straight through; the only other suspension points are the settle waits
// of `place`, during which other operations may run and change the tables. The caller's cancellation
// reaches those waits.
//
//     auto windows = co_await service.discover(applications, displays);
//     auto result = co_await service.place(FrameRequest{window.id, target, display.usable, true});

#include "models/AXChange.hpp"
#include "models/DisplayInfo.hpp"
#include "models/FrameRequest.hpp"
#include "models/FrameResult.hpp"
#include "models/ManagedWindow.hpp"
#include "models/Rect.hpp"
#include "models/RunningApp.hpp"
#include "models/StackHoverHit.hpp"
#include "models/WindowID.hpp"
#include "platform/Accessibility.hpp"
#include "platform/Log.hpp"
#include "platform/Platform.hpp"
#include "runtime/Stream.hpp"
#include "runtime/Task.hpp"
#include "runtime/WeakGuard.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillmar {

class AccessibilityService {
public:
    AccessibilityService(Accessibility& accessibility, Log& log);
    explicit AccessibilityService(Platform& platform)
        : AccessibilityService(platform.accessibility, platform.log) {}
    // Detaches and destroys every observer, so no notification reaches a service that is gone.
    ~AccessibilityService();
    AccessibilityService(const AccessibilityService&) = delete;
    AccessibilityService& operator=(const AccessibilityService&) = delete;

    // Every observed notification, in delivery order; the newest 256 wait for a slow consumer.
    Stream<AXChange>& changes() { return changes_; }

    // Forgets every observer and every record; the next discovery gives every window a new identifier.
    Task<void> disconnect();

    // The windows of the given applications, in their order and each application's window order.
    Task<std::vector<ManagedWindow>> discover(std::vector<RunningApp> applications,
                                              std::vector<DisplayInfo> displays);
    // The application's focused (else main) window, when it is a manageable window.
    Task<std::optional<ManagedWindow>> focused(RunningApp application, std::vector<DisplayInfo> displays);

    // Moves and resizes one recorded window; none when nothing could be attempted.
    Task<std::optional<FrameResult>> place(FrameRequest request);

    // Unminimizes, makes its application frontmost, focuses and raises the window.
    Task<bool> raise(WindowID id);
    // Focuses and raises the window within its application, without activating the application.
    Task<bool> raiseWindowOnly(WindowID id);
    Task<void> unminimize(WindowID id);
    Task<void> bringAppToFront(std::int32_t pid);
    // The window's frame read afresh; needs no trust, changes nothing.
    Task<std::optional<Rect>> currentFrame(WindowID id);

    Task<StackHoverHit> stackHoverHit(Point point, std::unordered_set<WindowID> candidates);

private:
    struct Record {
        AXElement element;
        ManagedWindow window; // the newest snapshot made of it
        // The element's change count when the snapshot was read, where the platform tells it, and the
        // displays its display was chosen among: while both stand, the snapshot is what a read would make.
        std::optional<std::uint64_t> count{};
        std::uint64_t displays = 0;
        // The discovery that last listed it.
        std::uint64_t listedIn = 0;
    };
    struct Observation {
        std::unique_ptr<AXObserver> observer;
        AXElement application;
    };
    // Carries notifications from the observers into `changes`.
    struct AXEventBridge {
        Stream<AXChange>* continuation = nullptr;
    };

    static Task<void> disconnectTask(WeakGuard alive, AccessibilityService* self);
    static Task<std::vector<ManagedWindow>> discoverTask(WeakGuard alive, AccessibilityService* self,
                                                         std::vector<RunningApp> applications,
                                                         std::vector<DisplayInfo> displays);
    static Task<std::optional<ManagedWindow>> focusedTask(WeakGuard alive, AccessibilityService* self,
                                                          RunningApp application,
                                                          std::vector<DisplayInfo> displays);
    static Task<std::optional<FrameResult>> placeTask(WeakGuard alive, AccessibilityService* self,
                                                      FrameRequest request);
    static Task<bool> raiseTask(WeakGuard alive, AccessibilityService* self, WindowID id,
                                bool withApplication);
    static Task<void> unminimizeTask(WeakGuard alive, AccessibilityService* self, WindowID id);
    static Task<void> bringAppToFrontTask(WeakGuard alive, AccessibilityService* self, std::int32_t pid);
    static Task<std::optional<Rect>> currentFrameTask(WeakGuard alive, AccessibilityService* self,
                                                      WindowID id);
    static Task<StackHoverHit> stackHoverHitTask(WeakGuard alive, AccessibilityService* self, Point point,
                                                 std::unordered_set<WindowID> candidates);

    // Connection and observation.
    bool trusted();
    void configure();
    void disconnectNow();
    Observation* observe(std::int32_t pid);
    void forgetObservation(std::int32_t pid);
    AXElement applicationElement(std::int32_t pid);
    static void receive(AXEventBridge* context, Accessibility& accessibility, AXElement element,
                        std::string_view notification);

    // Discovery and identification.
    std::vector<ManagedWindow> discoverNow(const std::vector<RunningApp>& applications,
                                           const std::vector<DisplayInfo>& displays);
    void discoverApplication(const RunningApp& application, const std::vector<DisplayInfo>& displays,
                             std::vector<ManagedWindow>& windows);
    std::optional<ManagedWindow> focusedNow(const RunningApp& application,
                                            const std::vector<DisplayInfo>& displays);
    // The window's record, made afresh or kept when nothing it answers changed since; null when the
    // element is not a manageable window.
    Record* identifyWindow(AXElement element, const RunningApp& application,
                           const std::vector<DisplayInfo>& displays, Observation* observation);
    // Snapshots made among other displays choose their display again.
    void noteDisplays(const std::vector<DisplayInfo>& displays);
    void registerWindowNotifications(Observation& observation, AXElement element);
    void unregisterWindowNotifications(Observation& observation, AXElement element);

    // Records, each application's in the order they were made.
    Record* record(const WindowID& id);
    // The application's record of the element, if any.
    Record* record(std::int32_t pid, AXElement element);
    Record& store(AXElement element, ManagedWindow window);
    void forget(const WindowID& id);

    // Raising and the hit test.
    bool raiseNow(const WindowID& id, bool withApplication);
    StackHoverHit hitTest(Point point, const std::unordered_set<WindowID>& candidates);

    // Attribute reads: none when the call fails or the value is of another kind.
    std::optional<std::string> readString(AXElement element, std::string_view attribute);
    std::optional<bool> readBool(AXElement element, std::string_view attribute);
    std::optional<AXElement> readElement(AXElement element, std::string_view attribute);
    std::optional<Rect> readFrame(AXElement element);
    // None where the platform does not tell them.
    std::optional<AXSizeConstraints> readSizeConstraints(AXElement element);
    bool isSettable(AXElement element, std::string_view attribute);
    void setPosition(AXElement element, Point origin);
    void setSize(AXElement element, Size size);

    Stream<AXChange> changes_;
    AXEventBridge bridge_;
    Accessibility& accessibility_;
    Log& logger_;
    // By process, so a discovery costs what each application's windows cost, not all windows' per window.
    std::unordered_map<std::int32_t, std::vector<Record>> records_;
    std::map<std::int32_t, Observation> observations_;
    std::vector<DisplayInfo> displays_;
    std::uint64_t displaysSeen_ = 0;
    std::uint64_t discoveries_ = 0;
    bool configured_ = false;
    LifetimeGuard guard_; // last: expires first, before the tables go
};

} // namespace quillmar
