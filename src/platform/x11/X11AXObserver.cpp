/*
 * Turns the desktop's changes for one process into accessibility notifications. Registrations are
 * pairs of element token and notification name. The desktop reports a change to changed, which
 * picks the name, and deliver then calls the callback. Creation and focus are registered on the
 * application element but delivered with the window as their element; the other notifications are
 * registered on the window itself.
 */
#include "platform/x11/X11AXObserver.hpp"

#include "platform/AXNames.hpp"

#include <array>

namespace quillmar {

namespace {

bool known(std::string_view notification) {
    constexpr std::array<std::string_view, 9> names = {AXName::windowCreated,
                                                       AXName::focusedWindowChanged,
                                                       AXName::mainWindowChanged,
                                                       AXName::elementDestroyed,
                                                       AXName::moved,
                                                       AXName::resized,
                                                       AXName::windowMiniaturized,
                                                       AXName::windowDeminiaturized,
                                                       AXName::titleChanged};
    for (auto name : names)
        if (name == notification)
            return true;
    return false;
}

} // namespace

X11AXObserver::X11AXObserver(X11Desktop& desktop, std::int32_t pid, AXNotificationCallback callback)
    : desktop_(desktop), pid_(pid), callback_(std::move(callback)) {
    // The listener captures this, so the destructor has to remove it before the object goes.
    listener_ = desktop_.addChangeListener(pid, [this](const X11Change& change) { changed(change); });
}

X11AXObserver::~X11AXObserver() {
    desktop_.removeChangeListener(listener_);
}

AXError X11AXObserver::addNotification(AXElement element, std::string_view notification) {
    // The name is checked before the element, so an unknown name on a dead element reports
    // notificationUnsupported.
    if (!known(notification))
        return AXError::notificationUnsupported;
    if (desktop_.resolve(element).kind == X11Desktop::Target::Kind::none)
        return AXError::invalidUIElement;
    // The insertion doubles as the duplicate test: an equal pair inserts nothing and leaves the
    // first registration in force.
    if (!registrations_.emplace(element.token(), std::string(notification)).second)
        return AXError::notificationAlreadyRegistered;
    return AXError::success;
}

AXError X11AXObserver::removeNotification(AXElement element, std::string_view notification) {
    // The element is not resolved here, so a registration can be removed even after its window has
    // gone.
    if (registrations_.erase({element.token(), std::string(notification)}) == 0)
        return AXError::notificationNotRegistered;
    return AXError::success;
}

void X11AXObserver::changed(const X11Change& change) {
    // Changes that come while detached are dropped, not queued. Registrations outlast a detach and
    // count again after the next attach.
    if (!attached_ || change.pid != pid_)
        return;
    const AXElement application = desktop_.applicationElement(pid_);
    const AXElement window = desktop_.windowElement(change.window);
    switch (change.kind) {
    case X11ChangeKind::windowCreated:
        if (registrations_.count({application.token(), std::string(AXName::windowCreated)}))
            deliver(window, AXName::windowCreated);
        break;
    case X11ChangeKind::activeWindowChanged:
        if (registrations_.count({application.token(), std::string(AXName::focusedWindowChanged)})) {
            // One change can lead to two callbacks, and the first may destroy this observer. The
            // guard is taken before the call and is a local, so it can tell afterwards whether the
            // members may still be touched.
            WeakGuard alive = alive_.weak();
            deliver(window, AXName::focusedWindowChanged);
            if (!alive)
                return;
        }
        if (registrations_.count({application.token(), std::string(AXName::mainWindowChanged)}))
            deliver(window, AXName::mainWindowChanged);
        break;
    case X11ChangeKind::windowDestroyed:
        deliver(window, AXName::elementDestroyed);
        break;
    case X11ChangeKind::moved:
        deliver(window, AXName::moved);
        break;
    case X11ChangeKind::resized:
        deliver(window, AXName::resized);
        break;
    case X11ChangeKind::miniaturized:
        deliver(window, AXName::windowMiniaturized);
        break;
    case X11ChangeKind::deminiaturized:
        deliver(window, AXName::windowDeminiaturized);
        break;
    case X11ChangeKind::titleChanged:
        deliver(window, AXName::titleChanged);
        break;
    case X11ChangeKind::currentDesktopChanged:
        break;
    }
}

// The three names registered on the application skip the lookup because changed has already tested
// them under the application's token. The element here is the window, so a second test would look
// under the wrong token.
void X11AXObserver::deliver(AXElement element, std::string_view notification) {
    // Window notifications reach only the windows registered for them.
    if (notification != AXName::windowCreated && notification != AXName::focusedWindowChanged &&
        notification != AXName::mainWindowChanged &&
        !registrations_.count({element.token(), std::string(notification)}))
        return;
    // A copy: the callback may destroy this observer, and its own function with it.
    if (auto callback = callback_)
        callback(element, notification);
}

} // namespace quillmar
