#pragma once

// A simulated desktop on the virtual loop: applications with windows, controls and sheets, a z-order,
// trust, the messaging timeout, observers, and applications that answer late or not at all, clamp
// sizes, apply writes late or move windows back. Scripted user actions raise the notifications a real
// application would. Every call made to it is recorded with its virtual time.
//
// Time: a call to an application with a latency costs that latency, or the messaging timeout when the
// latency exceeds it. Calls are synchronous, so that cost cannot move the loop's clock; it is added
// to `chargedTime()`, and `now()` (the loop's time plus the charged time) stamps every record.

#include "platform/Accessibility.hpp"
#include "platform/SystemWorkspace.hpp"
#include "platform/URLOpener.hpp"
#include "platform/sim/SimApplication.hpp"
#include "platform/sim/SimCall.hpp"
#include "platform/sim/SimWindow.hpp"
#include "runtime/Loop.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

class SimDesktop final : public Accessibility, public SystemWorkspace, public URLOpener {
public:
    explicit SimDesktop(Loop& loop);
    ~SimDesktop() override;
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    // ---- Building the world (silent: no notifications) ----

    // The application's element.
    AXElement addApplication(SimApplication application);
    SimApplication& app(std::int32_t pid);
    // Opens a window in front of all others, raising "AXWindowCreated".
    AXElement openWindow(std::int32_t pid, SimWindow window);
    SimWindow& window(AXElement window);
    // A control, group or sheet inside `parent` (a window or another child), on top of its siblings.
    AXElement addChild(AXElement parent, SimChild child);
    // The process whose element covers the screen where no window is (the file manager's desktop).
    void setDesktopOwner(std::optional<std::int32_t> pid);
    void setTrusted(bool trusted);
    // Whether calls fail while trust is missing (the default); a process whose access was just withdrawn
    // may still be answered.
    void setCallsNeedTrust(bool needed) { callsNeedTrust_ = needed; }
    // Called after every recorded call, e.g. to cancel a task in the middle of a run of calls.
    void setCallHook(std::function<void(const SimCall&)> hook) { hook_ = std::move(hook); }
    void setCurrentProcessIdentifier(std::int32_t pid);
    // The workspace shown: an application's window list and the element under a point hold only windows
    // of this workspace (SimWindow::space).
    void setCurrentSpace(int space) { currentSpace_ = space; }
    int currentSpace() const { return currentSpace_; }
    // Windows front to back.
    std::vector<AXElement> zOrder() const;
    std::optional<std::int32_t> frontmost() const { return frontmost_; }
    AXElement focusedWindow(std::int32_t pid) const;
    bool isClosed(AXElement window) const;
    // The process an element belongs to, without counting as a call; 0 for an unknown element.
    std::int32_t windowOwner(AXElement element) const;

    // ---- Scripted user actions (raise the notifications an application would) ----

    void userMove(AXElement window, Point origin);
    void userResize(AXElement window, Size size);
    void userClose(AXElement window);
    void userMinimize(AXElement window, bool minimized);
    void userRetitle(AXElement window, std::string title);
    // Makes the window its application's focused and main window and the application frontmost.
    void userFocus(AXElement window);
    // Closes every window of the application and ends it: it leaves the running applications and its
    // elements answer as gone.
    void terminate(std::int32_t pid);
    // Raises any notification from an element, for bursts.
    void post(AXElement element, std::string_view notification);

    // ---- What happened ----

    const std::vector<SimCall>& calls() const { return calls_; }
    std::vector<SimCall> calls(SimCallKind kind) const;
    void clearCalls() { calls_.clear(); }
    Duration chargedTime() const { return charged_; }
    Duration now() const;
    std::optional<float> messagingTimeout() const { return timeout_; }
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    // Observers alive / attached.
    std::size_t observerCount() const;
    std::size_t attachedObserverCount() const;
    // Registrations currently in force for a notification on an element.
    std::size_t registrations(AXElement element, std::string_view notification) const;

    // ---- Accessibility ----

    bool isProcessTrusted() override;
    bool isProcessTrustedPrompting() override;
    AXElement systemWide() override;
    AXElement application(std::int32_t pid) override;
    AXError setMessagingTimeout(AXElement systemWide, float seconds) override;
    AXError copyAttributeValue(AXElement element, std::string_view attribute, AXValue& value) override;
    AXError isAttributeSettable(AXElement element, std::string_view attribute, bool& settable) override;
    AXError setAttributeValue(AXElement element, std::string_view attribute, const AXValue& value) override;
    AXError performAction(AXElement element, std::string_view action) override;
    AXError pid(AXElement element, std::int32_t& pid) override;
    // Not charged: the desktop answers it, not the application.
    AXError changeCount(AXElement element, std::uint64_t& count) override;
    // Not charged either; answers only for a window that reports its constraints.
    AXError sizeConstraints(AXElement element, AXSizeConstraints& constraints) override;
    AXError elementAtPosition(AXElement systemWide, float x, float y, AXElement& element) override;
    std::unique_ptr<AXObserver> createObserver(std::int32_t pid, AXNotificationCallback callback,
                                               AXError& error) override;

    // ---- SystemWorkspace ----

    std::vector<RunningApplication> runningApplications() override;
    std::optional<std::int32_t> frontmostApplication() override { return frontmost_; }
    std::int32_t currentProcessIdentifier() override { return ownPid_; }

    // ---- URLOpener ----

    bool open(std::string_view url) override;

private:
    class Observer;
    friend class Observer;

    enum class Kind { systemWide, application, window, child, desktop };
    struct Node {
        Kind kind = Kind::child;
        std::int32_t pid = 0;
        bool destroyed = false;
        AXElement parent{};                // the application of a window; the parent of a child
        AXElement window{};                // the window a child lies in
        std::vector<AXElement> children{}; // bottom to top
        SimChild child{};                  // for children
    };
    struct App {
        SimApplication spec;
        AXElement element;
        AXElement focused;
        AXElement main;
    };
    // A window's state when its change count was last asked for.
    struct Counted {
        SimWindow window;
        bool main = false;
        std::uint64_t count = 0;
    };
    struct ObserverState {
        std::int32_t pid = 0;
        AXNotificationCallback callback;
        bool attached = false;
        std::vector<std::pair<AXElement, std::string>> registrations;
    };

    bool refused() const { return !trusted_ && callsNeedTrust_; }
    AXElement newElement(Node node);
    Node* node(AXElement element);
    const Node* node(AXElement element) const;
    // Whether a query about a window of the element may be answered, or the error it gets instead.
    AXError windowQuery(AXElement element) const;
    App* appOf(std::int32_t pid);
    // Charges the application's latency; false (with `cannotComplete`) when it exceeds the timeout.
    bool answers(std::int32_t pid);
    AXError record(SimCallKind kind, AXElement element, std::string_view name, AXValue value, AXError result);
    // Checks trust and the element and charges the call; success when the call may go on.
    AXError admit(AXElement element, const Node*& found);

    AXError addRegistration(std::uint64_t observer, AXElement element, std::string_view notification);
    AXError removeRegistration(std::uint64_t observer, AXElement element, std::string_view notification);

    AXError readWindow(AXElement element, std::string_view attribute, AXValue& value);
    AXError readApplication(const App& app, std::string_view attribute, AXValue& value);
    AXError readChild(const Node& node, std::string_view attribute, AXValue& value);
    AXError writeWindow(AXElement element, std::string_view attribute, const AXValue& value);
    AXError writeApplication(App& app, std::string_view attribute, const AXValue& value);

    void applyPosition(AXElement element, Point origin, bool mayRevert);
    void applySize(AXElement element, Size size);
    Size constrained(const SimWindow& window, Size size) const;
    void setMinimized(AXElement element, bool minimized);
    void bringToFront(AXElement element);
    void focus(App& app, AXElement window);
    // Delivers a notification from `sender` to every attached observer registered for it on `target`.
    void notify(AXElement target, std::string_view notification, AXElement sender);
    void notify(AXElement element, std::string_view notification) { notify(element, notification, element); }
    void later(Duration delay, std::function<void()> fn);
    AXElement deepest(AXElement element, Point point) const;

    Loop& loop_;
    std::shared_ptr<SimDesktop*> self_; // lets queued deliveries and observers notice the desktop is gone
    std::uint64_t nextToken_ = 1;
    std::map<std::uint64_t, Node> nodes_;
    std::map<std::uint64_t, SimWindow> windows_;
    // Compared rather than counted at each change: tests change windows in place through window().
    std::map<std::uint64_t, Counted> counted_;
    std::uint64_t changes_ = 0;
    std::map<std::int32_t, App> apps_;
    std::vector<std::int32_t> appOrder_;
    std::vector<AXElement> zOrder_; // front first
    std::map<std::uint64_t, ObserverState> observers_;
    std::uint64_t nextObserver_ = 1;
    AXElement systemWide_;
    AXElement desktop_;
    std::optional<std::int32_t> frontmost_;
    std::int32_t ownPid_ = 1;
    int currentSpace_ = 1;
    bool trusted_ = true;
    bool callsNeedTrust_ = true;
    std::function<void(const SimCall&)> hook_;
    std::optional<float> timeout_;
    Duration charged_{};
    std::vector<SimCall> calls_;
    std::vector<std::string> openedURLs_;
};

} // namespace quillmar
