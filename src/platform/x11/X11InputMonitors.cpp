/*
 * Watches the mouse and modifiers of the whole desktop for a set of monitors. Adding or removing a
 * monitor recomputes the union of the wanted types and selects just the X events it needs.
 * Incoming events update the held buttons or the flags, then join a numbered queue that one posted
 * loop task empties as a batch. The numbers keep a monitor from getting events queued before it
 * was added. Handlers may change the monitors or destroy the object, so delivery looks monitors up
 * by token and checks a lifetime guard after each call.
 */
#include "platform/x11/X11InputMonitors.hpp"

#include "platform/x11/X11MonitorAreas.hpp"
#include "platform/x11/X11Replies.hpp"

#include <xcb/xinput.h>
// The XKB header names a field "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <utility>

namespace quillmar {

namespace {

constexpr EventMask maskOf(std::initializer_list<EventType> types) {
    EventMask mask = 0;
    for (EventType type : types)
        mask |= eventMask(type);
    return mask;
}

constexpr EventMask pressTypes = maskOf(
    {EventType::leftMouseDown, EventType::rightMouseDown, EventType::otherMouseDown, EventType::scrollWheel});
constexpr EventMask releaseTypes =
    maskOf({EventType::leftMouseUp, EventType::rightMouseUp, EventType::otherMouseUp});
constexpr EventMask motionTypes = maskOf({EventType::mouseMoved, EventType::leftMouseDragged,
                                          EventType::rightMouseDragged, EventType::otherMouseDragged});
constexpr EventMask modifierTypes = eventMask(EventType::flagsChanged);

// The raw events a set of monitored types needs. Motion needs the presses and releases too: they tell
// a drag from a move.
std::uint32_t inputFor(EventMask mask) {
    // A monitor of leftMouseDown alone needs only raw presses, while one of leftMouseDragged alone
    // needs presses, releases and motion.
    std::uint32_t input = 0;
    if (mask & (pressTypes | motionTypes))
        input |= XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
    if (mask & (releaseTypes | motionTypes))
        input |= XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    if (mask & motionTypes)
        input |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    return input;
}

constexpr std::uint16_t modifierParts = XCB_XKB_STATE_PART_MODIFIER_STATE | XCB_XKB_STATE_PART_MODIFIER_BASE |
                                        XCB_XKB_STATE_PART_MODIFIER_LATCH | XCB_XKB_STATE_PART_MODIFIER_LOCK;

} // namespace

X11InputMonitors::X11InputMonitors(X11Desktop& desktop) : desktop_(desktop) {
    otherEvents_ =
        desktop_.events().onOtherEvent.own([this](const xcb_generic_event_t& event) { received(event); });
}

X11InputMonitors::~X11InputMonitors() {
    // Cancelled first, so no further event reaches an object that is being taken apart.
    otherEvents_.cancel();
    // With no monitors left, updateSelection wants nothing and deselects whatever is still
    // selected. On a broken connection there is no selection to undo.
    monitors_.clear();
    if (!desktop_.events().connection().broken())
        updateSelection();
}

std::optional<EventMonitorToken>
X11InputMonitors::addMonitor(EventMask mask, std::function<void(const MonitoredEvent&)> handler) {
    // Each extension is asked about only when the mask needs it, so mouse monitors work on a
    // server without XKB and modifier monitors on one without XInput 2.
    if (inputFor(mask) != 0 && !inputAvailable())
        return std::nullopt;
    if ((mask & modifierTypes) != 0 && !modifiersAvailable())
        return std::nullopt;
    const EventMonitorToken token = nextToken_++;
    // nextEvent_ is the number the next queued event will get. With events 5 and 6 still pending
    // it is 7, so the new monitor's first possible event is 7.
    monitors_.emplace(token, Monitor{mask, std::move(handler), nextEvent_});
    updateSelection();
    return token;
}

void X11InputMonitors::removeMonitor(EventMonitorToken token) {
    if (monitors_.erase(token))
        updateSelection();
}

bool X11InputMonitors::inputAvailable() {
    // The first answer is kept for the object's lifetime, a negative one included, so the version
    // query is made at most once.
    if (input_)
        return *input_;
    X11Connection& x = desktop_.events().connection();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x.xcb(), &xcb_input_id);
    input_ = false;
    if (extension && extension->present) {
        xcb_generic_error_t* error = nullptr;
        // 2.1 and later deliver raw events to every client that selected them, during grabs too.
        XReply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(x.xcb(), xcb_input_xi_query_version(x.xcb(), 2, 2), &error));
        // XCB hands over an allocated error that the caller must free; it stays null on success,
        // which free accepts.
        std::free(error);
        // Version 2.0 is refused; 2.1, 2.2 and any higher major version pass. A failed query
        // leaves no reply and counts as unavailable.
        input_ = version &&
                 (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
        inputOpcode_ = extension->major_opcode;
    }
    desktop_.events().requestsMade();
    return *input_;
}

bool X11InputMonitors::modifiersAvailable() {
    if (modifiers_)
        return *modifiers_;
    X11Connection& x = desktop_.events().connection();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x.xcb(), &xcb_xkb_id);
    modifiers_ = false;
    if (extension && extension->present) {
        xcb_generic_error_t* error = nullptr;
        XReply<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
            x.xcb(), xcb_xkb_use_extension(x.xcb(), XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), &error));
        std::free(error);
        // The server can answer and still decline the requested XKB version, so a reply alone is
        // not enough.
        modifiers_ = use && use->supported;
        modifiersFirstEvent_ = extension->first_event;
    }
    desktop_.events().requestsMade();
    return *modifiers_;
}

void X11InputMonitors::updateSelection() {
    EventMask wanted = 0;
    for (const auto& [token, monitor] : monitors_)
        wanted |= monitor.mask;
    const std::uint32_t input = inputFor(wanted);
    const bool modifiers = (wanted & modifierTypes) != 0;
    // A second monitor with the same needs, or the removal of one of two, changes nothing in the
    // union and costs no request.
    if (input == selectedInput_ && modifiers == selectedModifiers_)
        return;
    // What is held when watching starts: later presses, releases and state notifications keep it.
    if ((input != 0 && selectedInput_ == 0) || (modifiers && !selectedModifiers_)) {
        X11Connection& requests = desktop_.requests();
        xcb_generic_error_t* error = nullptr;
        XReply<xcb_query_pointer_reply_t> now(xcb_query_pointer_reply(
            requests.xcb(), xcb_query_pointer(requests.xcb(), requests.root()), &error));
        std::free(error);
        // Both values are renewed even when only one kind of event starts. If the query fails,
        // watching starts with no buttons and no flags.
        held_ = now ? X11Input::heldFromState(now->mask) : 0;
        flags_ = now ? X11Input::eventFlags(now->mask) : 0;
    }
    X11Connection& x = desktop_.events().connection();
    if (input != selectedInput_) {
        // The request expects the mask words directly behind their header, so the two are laid out
        // together. The 1 is the mask's length in four-byte words; an input of 0 deselects the
        // events.
        struct {
            xcb_input_event_mask_t head;
            std::uint32_t bits;
        } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, input};
        xcb_input_xi_select_events(x.xcb(), x.root(), 1, &mask.head);
        selectedInput_ = input;
    }
    if (modifiers != selectedModifiers_) {
        xcb_xkb_select_events_details_t details{};
        // affectState names the parts to change and stateDetails their new setting, so the same
        // parts with details of 0 switch the notifications off.
        details.affectState = modifierParts;
        details.stateDetails = modifiers ? modifierParts : 0;
        xcb_xkb_select_events_aux(x.xcb(), XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0, 0, 0,
                                  0, &details);
        selectedModifiers_ = modifiers;
    }
    // These requests have no reply to wait for, so without a flush they could stay in the client's
    // output buffer and no events would arrive.
    x.flush();
    desktop_.events().requestsMade();
}

void X11InputMonitors::received(const xcb_generic_event_t& event) {
    // The top bit only marks an event sent by another client and is masked off before the type is
    // compared.
    const int type = event.response_type & 0x7F;
    if (type == XCB_GE_GENERIC && input_.value_or(false))
        receivedInput(event);
    else if (modifiers_.value_or(false) && type == modifiersFirstEvent_)
        receivedModifiers(event);
}

void X11InputMonitors::receivedInput(const xcb_generic_event_t& event) {
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    // Generic events are shared by all extensions; only the opcode tells which one sent this.
    if (generic.extension != inputOpcode_)
        return;
    switch (generic.event_type) {
    case XCB_INPUT_RAW_BUTTON_PRESS:
    case XCB_INPUT_RAW_BUTTON_RELEASE: {
        const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
        const bool pressed = generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS;
        // Bit n stands for button n, and shifting a 32-bit value by 32 or more is undefined.
        // Higher buttons are therefore not tracked as held, though they are still queued as events
        // below. A press of button 9 sets bit 9, which makes the next motion otherMouseDragged.
        if (raw.detail >= 1 && raw.detail <= 31) {
            const X11Input::HeldButtons bit = 1u << raw.detail;
            held_ = pressed ? held_ | bit : held_ & ~bit;
        }
        if (auto type = X11Input::buttonEvent(raw.detail, pressed))
            queue(*type);
        break;
    }
    case XCB_INPUT_RAW_MOTION:
        // Decided as the event is read, not at delivery, so a drag stays a drag even when its
        // release is in the same batch.
        queue(X11Input::motionEvent(held_));
        break;
    default:
        break;
    }
}

void X11InputMonitors::receivedModifiers(const xcb_generic_event_t& event) {
    // Every XKB event shares the extension's one event code; the second byte names its kind.
    const auto& any = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
    if (any.xkbType != XCB_XKB_STATE_NOTIFY)
        return;
    const std::uint64_t flags = X11Input::eventFlags(any.mods);
    // A lock key without a flag of its own (NumLock) changes no flag.
    if (flags == flags_)
        return;
    flags_ = flags;
    queue(EventType::flagsChanged, flags);
}

void X11InputMonitors::queue(EventType type, std::optional<std::uint64_t> flags) {
    // Queued before the checks below: while a delivery is posted the event joins its batch, and
    // without a loop it waits until a later event finds one.
    pending_.push_back(Pending{type, nextEvent_++, flags});
    if (deliveryPosted_)
        return;
    Loop* loop = desktop_.loop();
    if (!loop)
        return;
    deliveryPosted_ = true;
    // The task can outlive this object, so the guard is tested before any member is touched.
    loop->post([this, alive = alive_.weak()] {
        if (alive)
            deliverPending();
    });
}

void X11InputMonitors::deliverPending() {
    // Cleared and the queue taken before any handler runs, so events that arrive during delivery
    // go into a fresh queue and post their own task.
    deliveryPosted_ = false;
    std::vector<Pending> events = std::exchange(pending_, {});
    if (events.empty())
        return;
    // One pointer query for the whole batch, with the primary monitor it is measured from.
    X11Connection& x = desktop_.requests();
    // Sent before the primary's request and collected after it, so the two can share a round trip.
    const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(x.xcb(), x.root());
    const Rect primary = primaryBoundsReply(x, requestPrimaryOrigin(x));
    xcb_generic_error_t* error = nullptr;
    XReply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(x.xcb(), cookie, &error));
    std::free(error);
    std::optional<Point> location;
    // If the pointer query fails, events go out without a location and mouse events carry the last
    // known flags.
    std::uint64_t flags = flags_;
    if (pointer) {
        location = X11Input::global(
            Point{static_cast<double>(pointer->root_x), static_cast<double>(pointer->root_y)}, primary);
        flags = X11Input::eventFlags(pointer->mask);
    }
    WeakGuard alive = alive_.weak();
    for (const Pending& pending : events) {
        deliver(MonitoredEvent{pending.type, location, pending.flags.value_or(flags)}, pending.index);
        // A handler may have destroyed this object. The batch is a local, but the next deliver
        // would read members that are gone.
        if (!alive)
            return;
    }
}

void X11InputMonitors::deliver(const MonitoredEvent& event, std::uint64_t index) {
    // By token, so that a monitor removed by an earlier handler is not called.
    std::vector<EventMonitorToken> tokens;
    // The map is ordered by token and tokens only grow, so older monitors are called first.
    for (const auto& [token, monitor] : monitors_)
        if ((monitor.mask & eventMask(event.type)) != 0 && monitor.firstEvent <= index)
            tokens.push_back(token);
    WeakGuard alive = alive_.weak();
    for (EventMonitorToken token : tokens) {
        auto found = monitors_.find(token);
        if (found == monitors_.end())
            continue;
        // A copy, because a handler that removes its own monitor would otherwise destroy the
        // function while it runs.
        auto handler = found->second.handler;
        handler(event);
        if (!alive)
            return;
    }
}

} // namespace quillmar
