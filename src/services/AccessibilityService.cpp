/*
 * Keeps the state the service's operations share: one observer per process, the window records
 * grouped by process, and the stream of changes. Notifications travel from an observer's callback
 * through `receive` into that stream, without touching the records. The attribute helpers turn
 * failed calls and values of the wrong kind into empty optionals, so callers handle a single
 * failure case. Record lookups return pointers into vectors, which hold only until that process's
 * list changes or the tables are cleared.
 */
#include "services/AccessibilityService.hpp"

#include "platform/AXNames.hpp"
#include "runtime/Sleep.hpp"

#include <algorithm>
#include <array>

namespace quillmar {

namespace {

// Once set on the system-wide element, every call waits at most this long for an application.
constexpr float messagingTimeout = 0.25f;
constexpr std::size_t changeBuffer = 256;

constexpr std::array<std::string_view, 3> applicationNotifications{
    AXName::windowCreated, AXName::focusedWindowChanged, AXName::mainWindowChanged};

// None when the call fails or the value is of another kind.
template <class T>
std::optional<T> read(Accessibility& accessibility, AXElement element, std::string_view attribute) {
    AXValue value;
    if (accessibility.copyAttributeValue(element, attribute, value) != AXError::success)
        return std::nullopt;
    return valueAs<T>(value);
}

} // namespace

// The bridge stores the address of `changes_`, which stays valid because the class cannot be
// copied and the stream is declared before the bridge.
AccessibilityService::AccessibilityService(Accessibility& accessibility, Log& log)
    : changes_(changeBuffer), bridge_{&changes_}, accessibility_(accessibility), logger_(log) {}

AccessibilityService::~AccessibilityService() {
    // Expiring the guard first makes a coroutine that resumes later see the service as gone
    // instead of using its cleared tables.
    guard_.expire();
    disconnectNow();
}

// ---- Connection ----

bool AccessibilityService::trusted() {
    return accessibility_.isProcessTrusted();
}

void AccessibilityService::configure() {
    if (configured_)
        return;
    const AXElement systemWide = accessibility_.systemWide();
    accessibility_.setMessagingTimeout(systemWide, messagingTimeout);
    // Whatever the answer: the timeout is attempted once per run.
    configured_ = true;
}

Task<void> AccessibilityService::disconnect() {
    return disconnectTask(guard_.weak(), this);
}

Task<void> AccessibilityService::disconnectTask(WeakGuard alive, AccessibilityService* self) {
    co_await yield();
    if (alive)
        self->disconnectNow();
}

// Leaves `configured_` and the stream alone, so after a disconnect the timeout is not set again
// and changes already waiting can still be consumed.
void AccessibilityService::disconnectNow() {
    for (auto& [pid, observation] : observations_)
        observation.observer->detach();
    // Releasing the observers ends their per-window registrations too.
    observations_.clear();
    records_.clear();
}

// Returns the process's existing observation or creates one; null means no observer could be made.
// The pointer survives insertions for other processes, as map nodes do not move, but not
// `forgetObservation` or a disconnect.
AccessibilityService::Observation* AccessibilityService::observe(std::int32_t pid) {
    if (auto found = observations_.find(pid); found != observations_.end())
        return &found->second;
    AXError error = AXError::success;
    AXEventBridge* context = &bridge_;
    Accessibility* accessibility = &accessibility_;
    // The callback captures the bridge and the interface rather than the service, so both must
    // outlive the attached observer. The destructor detaches observers before the bridge is
    // destroyed.
    auto observer = accessibility_.createObserver(
        pid,
        [context, accessibility](AXElement element, std::string_view notification) {
            receive(context, *accessibility, element, notification);
        },
        error);
    if (!observer || error != AXError::success)
        return nullptr; // not remembered: the next call tries again
    const AXElement application = accessibility_.application(pid);
    // Results are not checked: an application that refuses one of these notifications is still
    // observed for the others.
    for (std::string_view notification : applicationNotifications)
        observer->addNotification(application, notification);
    observer->attach();
    auto [entry, inserted] = observations_.emplace(pid, Observation{std::move(observer), application});
    return &entry->second;
}

void AccessibilityService::forgetObservation(std::int32_t pid) {
    auto found = observations_.find(pid);
    if (found == observations_.end())
        return;
    // Detached while the observer still exists; the erase then destroys it along with the entry.
    found->second.observer->detach();
    observations_.erase(found);
}

// Reuses the element held by the observation, or makes one for this call without starting to
// observe the process.
AXElement AccessibilityService::applicationElement(std::int32_t pid) {
    if (auto found = observations_.find(pid); found != observations_.end())
        return found->second.application;
    return accessibility_.application(pid);
}

void AccessibilityService::receive(AXEventBridge* context, Accessibility& accessibility, AXElement element,
                                   std::string_view notification) {
    if (!context || !context->continuation)
        return;
    // A change whose process cannot be told is still delivered, with pid 0, so consumers must be
    // ready for that value.
    std::int32_t pid = 0;
    if (accessibility.pid(element, pid) != AXError::success)
        pid = 0;
    // Delivered, buffered or displacing the oldest waiting change: all the same to the sender.
    context->continuation->push(AXChange{pid, std::string(notification)});
}

// ---- Records ----

AccessibilityService::Record* AccessibilityService::record(const WindowID& id) {
    const auto owned = records_.find(id.pid);
    if (owned == records_.end())
        return nullptr;
    auto& list = owned->second;
    auto found = std::find_if(list.begin(), list.end(),
                              [&id](const Record& record) { return record.window.id == id; });
    return found == list.end() ? nullptr : &*found;
}

// Matches by element equality within one process, for when an element is at hand but its window
// identifier is not yet known.
AccessibilityService::Record* AccessibilityService::record(std::int32_t pid, AXElement element) {
    const auto owned = records_.find(pid);
    if (owned == records_.end())
        return nullptr;
    auto& list = owned->second;
    auto found = std::find_if(list.begin(), list.end(),
                              [element](const Record& record) { return record.element == element; });
    return found == list.end() ? nullptr : &*found;
}

AccessibilityService::Record& AccessibilityService::store(AXElement element, ManagedWindow window) {
    if (Record* existing = record(window.id)) {
        // A known window keeps its place in the list, and its `count`, `displays` and `listedIn`
        // keep their old values; a caller that relies on them must update them itself.
        existing->element = element;
        existing->window = std::move(window);
        return *existing;
    }
    // Copied out before `window` is moved from below.
    const std::int32_t pid = window.id.pid;
    // The first window of a process creates its list here. Appending may reallocate it, so Record
    // pointers obtained earlier for the same process must not be used afterwards.
    return records_[pid].emplace_back(Record{element, std::move(window)});
}

void AccessibilityService::forget(const WindowID& id) {
    const auto owned = records_.find(id.pid);
    if (owned == records_.end())
        return;
    std::erase_if(owned->second, [&id](const Record& record) { return record.window.id == id; });
    // Dropping an emptied list keeps processes without windows out of the table; otherwise their
    // entries would remain until a disconnect.
    if (owned->second.empty())
        records_.erase(owned);
}

// ---- Attribute access ----

std::optional<std::string> AccessibilityService::readString(AXElement element, std::string_view attribute) {
    return read<std::string>(accessibility_, element, attribute);
}

std::optional<bool> AccessibilityService::readBool(AXElement element, std::string_view attribute) {
    return read<bool>(accessibility_, element, attribute);
}

std::optional<AXElement> AccessibilityService::readElement(AXElement element, std::string_view attribute) {
    auto found = read<AXElement>(accessibility_, element, attribute);
    // A successful read can still carry a null element; treating it as none lets callers such as
    // the hit test's upward walk use the result without a second check.
    if (found && !*found)
        return std::nullopt;
    return found;
}

// Needs both halves: if either the position or the size fails to read, there is no frame at all
// rather than one with a made-up part.
std::optional<Rect> AccessibilityService::readFrame(AXElement element) {
    const auto origin = read<Point>(accessibility_, element, AXName::position);
    if (!origin)
        return std::nullopt;
    const auto extent = read<Size>(accessibility_, element, AXName::size);
    if (!extent)
        return std::nullopt;
    return Rect(*origin, *extent);
}

std::optional<AXSizeConstraints> AccessibilityService::readSizeConstraints(AXElement element) {
    AXSizeConstraints constraints;
    if (accessibility_.sizeConstraints(element, constraints) != AXError::success)
        return std::nullopt;
    return constraints;
}

// A failed query counts as not settable, so callers skip the write instead of trying it.
bool AccessibilityService::isSettable(AXElement element, std::string_view attribute) {
    bool settable = false;
    return accessibility_.isAttributeSettable(element, attribute, settable) == AXError::success && settable;
}

// The write's result is dropped here and in `setSize`; `place` learns what the window accepted by
// reading the frame back.
void AccessibilityService::setPosition(AXElement element, Point origin) {
    accessibility_.setAttributeValue(element, AXName::position, origin);
}

void AccessibilityService::setSize(AXElement element, Size size) {
    accessibility_.setAttributeValue(element, AXName::size, size);
}

} // namespace quillmar
