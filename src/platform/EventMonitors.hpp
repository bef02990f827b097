#pragma once

// Watching the mouse and the modifier keys of the whole desktop, other applications' windows and our
// own alike, without taking the events from anyone.
//
// What an implementation must do:
// - deliver each event whose type is in a monitor's mask to that monitor's handler on the main loop,
//   in the order the events happened, never inline inside addMonitor or removeMonitor; a monitor
//   removed by an earlier handler of the same event is not called;
// - give the location in the global space (origin at the top-left corner of the first screen, y
//   growing downwards) when it knows it, else none;
// - give the modifier flags held when the event happened, in the event flag space below;
// - watch nothing it does not have to: a backend selects the input it needs only while a monitor
//   with that event type exists (X11: XInput 2 raw button and motion events on the event connection,
//   one pointer query per batch of events for the location, buttons 4–7 as scroll events; XKB state
//   notifications for flagsChanged);
// - answer none from addMonitor when it cannot watch (the caller then sees no events of that kind).
//
// One monitor stands for the pair of a global and a local monitor: a raw stream carries the events of
// our own windows too, so a handler that must ignore clicks on our own panels tests the point.

#include "models/Rect.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace quillmar {

enum class EventType : std::uint32_t {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    flagsChanged = 12,
    scrollWheel = 22,
    otherMouseDown = 25,
    otherMouseUp = 26,
    otherMouseDragged = 27,
};

// One bit per event type: bit n for the type numbered n.
using EventMask = std::uint64_t;

constexpr EventMask eventMask(EventType type) {
    return EventMask{1} << static_cast<std::uint32_t>(type);
}

// Modifier flags of events, device-independent part only.
namespace EventModifier {
inline constexpr std::uint64_t capsLock = 0x10000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t numericPad = 0x200000;
inline constexpr std::uint64_t help = 0x400000;
inline constexpr std::uint64_t function = 0x800000;
inline constexpr std::uint64_t deviceIndependentMask = 0xFFFF0000;
} // namespace EventModifier

struct MonitoredEvent {
    EventType type = EventType::mouseMoved;
    // Global space; none when the platform could not tell.
    std::optional<Point> location{};
    std::uint64_t modifierFlags = 0;
};

using EventMonitorToken = std::uint64_t;

class EventMonitors {
public:
    virtual ~EventMonitors() = default;

    // Tokens are never 0 and never reused.
    virtual std::optional<EventMonitorToken>
    addMonitor(EventMask mask, std::function<void(const MonitoredEvent&)> handler) = 0;
    // Harmless for a token already removed.
    virtual void removeMonitor(EventMonitorToken token) = 0;
};

} // namespace quillmar
