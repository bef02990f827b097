/*
 * Reads windows through the accessibility interface into ManagedWindow snapshots, for a list of
 * applications or for the focused window of one. The coroutines yield to the loop once, then do
 * the reading in one go if the service is still alive. Both paths end in identifyWindow(), which
 * reuses a recorded snapshot while the window's change count and the displays are the same, and
 * otherwise reads and stores a new one. Discovery also drops the records of applications not given
 * and of windows no longer listed.
 */
#include "layouts/CoordinateConverter.hpp"
#include "platform/AXNames.hpp"
#include "runtime/Sleep.hpp"
#include "services/AccessibilityService.hpp"

#include <array>
#include <unordered_set>

namespace quillmar {

namespace {

// Registered on a window when it is first recorded, removed when it leaves its application's list.
constexpr std::array<std::string_view, 6> windowNotifications{
    AXName::elementDestroyed,     AXName::moved,       AXName::resized, AXName::windowMiniaturized,
    AXName::windowDeminiaturized, AXName::titleChanged};

} // namespace

Task<std::vector<ManagedWindow>> AccessibilityService::discover(std::vector<RunningApp> applications,
                                                                std::vector<DisplayInfo> displays) {
    // The task is lazy and yields before it works, so the guard is taken here, while the service
    // surely exists. The lists are moved into the coroutine's parameters, which live in its frame
    // across the yield.
    return discoverTask(guard_.weak(), this, std::move(applications), std::move(displays));
}

Task<std::vector<ManagedWindow>> AccessibilityService::discoverTask(WeakGuard alive,
                                                                    AccessibilityService* self,
                                                                    std::vector<RunningApp> applications,
                                                                    std::vector<DisplayInfo> displays) {
    co_await yield();
    if (!alive)
        co_return std::vector<ManagedWindow>{};
    co_return self->discoverNow(applications, displays);
}

// Cleans up first, then notes the displays and raises the discovery number, and only then reads
// windows: identifyWindow() compares against displaysSeen_, and discoverApplication() stamps
// records with discoveries_. Without trust it disconnects and answers an empty list.
std::vector<ManagedWindow> AccessibilityService::discoverNow(const std::vector<RunningApp>& applications,
                                                             const std::vector<DisplayInfo>& displays) {
    if (!trusted()) {
        disconnectNow();
        return {};
    }
    configure();

    // Hidden applications count as given: their observation and records stay.
    std::unordered_set<std::int32_t> given;
    given.reserve(applications.size());
    for (const RunningApp& application : applications)
        given.insert(application.pid);
    // Gathered first, so that forgetObservation() does not run while the map is being walked.
    std::vector<std::int32_t> gone;
    for (const auto& [pid, observation] : observations_)
        if (!given.contains(pid))
            gone.push_back(pid);
    for (std::int32_t pid : gone)
        forgetObservation(pid);
    std::erase_if(records_, [&given](const auto& entry) { return !given.contains(entry.first); });

    noteDisplays(displays);
    ++discoveries_;
    // Room for as many windows as were recorded: the list grows without moving its windows again.
    std::size_t recorded = 0;
    // An estimate: it includes hidden applications, whose windows are not returned, and misses
    // windows not recorded yet.
    for (const auto& [pid, records] : records_)
        recorded += records.size();
    std::vector<ManagedWindow> windows;
    windows.reserve(recorded);
    for (const RunningApp& application : applications) {
        // Cancellation takes effect between applications. The windows gathered so far are
        // returned, so the list may be partial, and applications not reached keep their records.
        if (isCancelled())
            break;
        if (application.hidden)
            continue;
        discoverApplication(application, displays, windows);
    }
    return windows;
}

void AccessibilityService::discoverApplication(const RunningApp& application,
                                               const std::vector<DisplayInfo>& displays,
                                               std::vector<ManagedWindow>& windows) {
    const std::int32_t pid = application.pid;
    // May be null; the windows are then still read and recorded, but without notifications.
    Observation* observation = observe(pid);
    const AXElement owner = applicationElement(pid);

    AXValue value;
    const AXError error = accessibility_.copyAttributeValue(owner, AXName::windows, value);
    if (error == AXError::cannotComplete) {
        // The application did not answer in time: its windows stay as last seen.
        if (const auto owned = records_.find(pid); owned != records_.end())
            for (const Record& record : owned->second)
                windows.push_back(record.window);
        return;
    }
    // Any other error, or a value that is not a list of elements, leaves this empty, and the sweep
    // below then drops every record of the application.
    std::vector<AXElement> elements;
    if (error == AXError::success)
        elements = valueAs<std::vector<AXElement>>(value).value_or(std::vector<AXElement>{});

    for (AXElement element : elements) {
        Record* listed = identifyWindow(element, application, displays, observation);
        // A window that fails identification for a moment keeps its last snapshot and identifier.
        if (!listed)
            listed = record(pid, element);
        if (!listed)
            continue;
        // Stamps the record for the sweep below; the caller's list gets a copy of the snapshot.
        listed->listedIn = discoveries_;
        windows.push_back(listed->window);
    }

    // Looked up only now, since identifying the windows may have created the application's first
    // record.
    const auto owned = records_.find(pid);
    if (owned == records_.end())
        return;
    // Drops what this pass did not stamp: in discovery 7, a record stamped 7 stays and one still
    // at 6 goes. Its notifications are removed first, because the element they hang on is taken
    // from the record.
    std::erase_if(owned->second, [&](const Record& record) {
        if (record.listedIn == discoveries_)
            return false;
        if (observation)
            unregisterWindowNotifications(*observation, record.element);
        return true;
    });
    if (owned->second.empty())
        records_.erase(owned);
}

Task<std::optional<ManagedWindow>> AccessibilityService::focused(RunningApp application,
                                                                 std::vector<DisplayInfo> displays) {
    return focusedTask(guard_.weak(), this, std::move(application), std::move(displays));
}

Task<std::optional<ManagedWindow>> AccessibilityService::focusedTask(WeakGuard alive,
                                                                     AccessibilityService* self,
                                                                     RunningApp application,
                                                                     std::vector<DisplayInfo> displays) {
    co_await yield();
    if (!alive)
        co_return std::nullopt;
    co_return self->focusedNow(application, displays);
}

// Unlike discoverNow(), this neither disconnects when trust is missing nor drops records. A window
// first seen here is recorded as in a discovery, and the sweep of a later one drops it if its
// application no longer lists it.
std::optional<ManagedWindow> AccessibilityService::focusedNow(const RunningApp& application,
                                                              const std::vector<DisplayInfo>& displays) {
    if (!trusted())
        return std::nullopt;
    configure();
    Observation* observation = observe(application.pid);
    const AXElement owner = applicationElement(application.pid);
    auto element = readElement(owner, AXName::focusedWindow);
    if (!element)
        element = readElement(owner, AXName::mainWindow);
    if (!element)
        return std::nullopt;
    noteDisplays(displays);
    // A focused sheet or utility window answers none; the main window is not tried then.
    if (const Record* focused = identifyWindow(*element, application, displays, observation))
        return focused->window;
    return std::nullopt;
}

// Numbers the display arrangements, so that a snapshot read under another one is read again. Lists
// A, A, B, A give 1, 1, 2, 3: returning to A does not revive the snapshots of its first time. The
// test for 0 makes the first call count even when its list is empty.
void AccessibilityService::noteDisplays(const std::vector<DisplayInfo>& displays) {
    if (displaysSeen_ != 0 && displays == displays_)
        return;
    displays_ = displays;
    ++displaysSeen_;
}

// Answers the window's record, or null when its role or frame cannot be read or it is not a
// standard window with a positive size. A refusal leaves an existing record untouched, and
// discoverApplication() falls back on it.
AccessibilityService::Record* AccessibilityService::identifyWindow(AXElement element,
                                                                   const RunningApp& application,
                                                                   const std::vector<DisplayInfo>& displays,
                                                                   Observation* observation) {
    // Read before the attributes. If the window changes during the reading, the record holds the
    // older count and the next call reads again; a count taken afterwards could pass a stale
    // snapshot off as current.
    std::uint64_t count = 0;
    const bool counted = accessibility_.changeCount(element, count) == AXError::success;
    Record* existing = record(application.pid, element);
    if (existing && counted && existing->count == count && existing->displays == displaysSeen_) {
        // Nothing the window answers changed since its snapshot was read.
        ManagedWindow& kept = existing->window;
        // Name and bundle come from the caller, not from the window, so an equal change count says
        // nothing about them.
        if (kept.application != application.name)
            kept.application = application.name;
        if (kept.bundle != application.bundle)
            kept.bundle = application.bundle;
        return existing;
    }

    const auto role = readString(element, AXName::role);
    const auto subrole = readString(element, AXName::subrole);
    if (!role || *role != AXName::windowRole)
        return nullptr;
    // No subrole is fine; dialogs, sheets, floating and system windows are not managed.
    if (subrole && *subrole != AXName::standardWindow)
        return nullptr;
    const auto frame = readFrame(element);
    // The negated form also refuses a NaN size, for which `<= 0` would be false.
    if (!frame || !(frame->size.width > 0) || !(frame->size.height > 0))
        return nullptr;

    // A window keeps its identifier for as long as its record lasts; one recorded anew after a
    // sweep gets a new random one. Both values are taken before store(), after which `existing` is
    // not used again.
    const WindowID id = existing ? existing->window.id : WindowID{application.pid, UUID::random()};
    const bool firstSeen = existing == nullptr;

    auto identifier = readString(element, AXName::identifier);
    if (identifier && identifier->empty())
        identifier.reset();
    std::string title = readString(element, AXName::title).value_or(std::string());
    // Stays empty when no display is chosen for the frame; the window is recorded all the same.
    std::optional<std::string> display;
    if (auto chosen = CoordinateConverter::display(*frame, displays))
        display = chosen->id;
    // From here on, a flag that cannot be read counts as false instead of refusing the window.
    const bool minimized = readBool(element, AXName::minimized).value_or(false);
    const bool resizable = isSettable(element, AXName::size);
    const bool movable = isSettable(element, AXName::position);
    const bool fullScreen = readBool(element, AXName::fullScreen).value_or(false);

    Record& made = store(element, ManagedWindow{id, application.name, application.bundle, std::move(title),
                                                std::move(identifier), *frame, std::move(display), minimized,
                                                resizable, movable, fullScreen});
    // Without a count the record holds none, which equals no number, so the next call reads the
    // window in full.
    made.count = counted ? std::optional<std::uint64_t>(count) : std::nullopt;
    made.displays = displaysSeen_;
    // Only a new record registers, so reading a known window again does not add its notifications
    // twice.
    if (firstSeen && observation)
        registerWindowNotifications(*observation, element);
    return &made;
}

void AccessibilityService::registerWindowNotifications(Observation& observation, AXElement element) {
    for (std::string_view notification : windowNotifications)
        observation.observer->addNotification(element, notification);
}

// Walks the same list as the registration, so a notification added to that list is removed here
// too.
void AccessibilityService::unregisterWindowNotifications(Observation& observation, AXElement element) {
    for (std::string_view notification : windowNotifications)
        observation.observer->removeNotification(element, notification);
}

} // namespace quillmar
