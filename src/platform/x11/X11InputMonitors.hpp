#pragma once

// Desktop-wide mouse and modifier events. Mouse events come from XInput 2 raw button and motion events
// of the master devices, selected on the root window of the event connection; modifier changes from
// XKB state notifications on the same connection. Each is selected only while a monitor wants it.
//
// Raw events carry no position, and a pointer query per event would cost a round trip each: the events
// one read of the connection brings are kept and delivered together on a later loop turn, with the
// location and the modifiers of one pointer query. Motion is a drag while a button is held, which the
// raw presses and releases tell in order (they are selected with motion for that).

#include "platform/EventMonitors.hpp"
#include "platform/x11/X11Desktop.hpp"
#include "platform/x11/X11Input.hpp"
#include "runtime/Subscription.hpp"
#include "runtime/WeakGuard.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillmar {

class X11InputMonitors final : public EventMonitors {
public:
    explicit X11InputMonitors(X11Desktop& desktop);
    ~X11InputMonitors() override;

    X11InputMonitors(const X11InputMonitors&) = delete;
    X11InputMonitors& operator=(const X11InputMonitors&) = delete;

    std::optional<EventMonitorToken> addMonitor(EventMask mask,
                                                std::function<void(const MonitoredEvent&)> handler) override;
    void removeMonitor(EventMonitorToken token) override;

    // The XInput 2 event mask selected on the root now (0 while no monitor wants mouse events), and
    // whether XKB state notifications are; for tests.
    std::uint32_t selectedInput() const { return selectedInput_; }
    bool selectedModifiers() const { return selectedModifiers_; }

private:
    struct Monitor {
        EventMask mask;
        std::function<void(const MonitoredEvent&)> handler;
        // Events read before the monitor existed are not its own.
        std::uint64_t firstEvent;
    };
    struct Pending {
        EventType type;
        std::uint64_t index;
        // A modifier change carries its own flags; mouse events take the query's.
        std::optional<std::uint64_t> flags;
    };

    bool inputAvailable();
    bool modifiersAvailable();
    // Selects what the monitors want and nothing else.
    void updateSelection();
    void received(const xcb_generic_event_t& event);
    void receivedInput(const xcb_generic_event_t& event);
    void receivedModifiers(const xcb_generic_event_t& event);
    void queue(EventType type, std::optional<std::uint64_t> flags = std::nullopt);
    void deliverPending();
    void deliver(const MonitoredEvent& event, std::uint64_t index);

    X11Desktop& desktop_;
    std::optional<bool> input_;
    std::uint8_t inputOpcode_ = 0;
    std::optional<bool> modifiers_;
    std::uint8_t modifiersFirstEvent_ = 0;
    std::uint32_t selectedInput_ = 0;
    bool selectedModifiers_ = false;
    X11Input::HeldButtons held_ = 0;
    std::uint64_t flags_ = 0;
    std::vector<Pending> pending_;
    bool deliveryPosted_ = false;
    std::uint64_t nextEvent_ = 0;
    std::map<EventMonitorToken, Monitor> monitors_;
    EventMonitorToken nextToken_ = 1;
    // Expires with this object, for the deliveries it posts and handlers that destroy it.
    LifetimeGuard alive_;
    // The extension events of the event connection (XInput, XKB).
    Subscription otherEvents_;
};

} // namespace quillmar
