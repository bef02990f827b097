/*
 * Brings windows and applications forward, restores minimized windows and rereads a window's
 * frame. The public calls hand a weak guard and the service pointer to static coroutines, which
 * yield first and then test the guard before touching the service, since it may be destroyed while
 * they are suspended. Window operations start from the record of the given identifier and do
 * nothing once that record is gone. Apart from the frame read, all of them also need the process
 * to be trusted.
 */
#include "platform/AXNames.hpp"
#include "runtime/Sleep.hpp"
#include "services/AccessibilityService.hpp"

namespace quillmar {

Task<bool> AccessibilityService::raise(WindowID id) {
    return raiseTask(guard_.weak(), this, id, true);
}

Task<bool> AccessibilityService::raiseWindowOnly(WindowID id) {
    return raiseTask(guard_.weak(), this, id, false);
}

Task<bool> AccessibilityService::raiseTask(WeakGuard alive, AccessibilityService* self, WindowID id,
                                           bool withApplication) {
    co_await yield();
    // The guard has to be tested first: the short circuit keeps `self` from being used after the
    // service is gone, and the answer is then false.
    co_return alive && self->raiseNow(id, withApplication);
}

bool AccessibilityService::raiseNow(const WindowID& id, bool withApplication) {
    if (!trusted())
        return false;
    const Record* found = record(id);
    if (!found)
        return false;
    const AXElement element = found->element;
    // An unreadable attribute gives an empty optional, which does not equal true, so the write is
    // skipped then too.
    if (withApplication && readBool(element, AXName::minimized) == true)
        accessibility_.setAttributeValue(element, AXName::minimized, false);
    // A failed write does not stop the next one; only the raise decides the answer.
    const AXElement application = applicationElement(id.pid);
    if (withApplication)
        accessibility_.setAttributeValue(application, AXName::frontmost, true);
    // Set on the application element with the window as the value, whereas main and raise below
    // address the window itself.
    accessibility_.setAttributeValue(application, AXName::focusedWindow, element);
    if (isSettable(element, AXName::main))
        accessibility_.setAttributeValue(element, AXName::main, true);
    return accessibility_.performAction(element, AXName::raise) == AXError::success;
}

Task<void> AccessibilityService::unminimize(WindowID id) {
    return unminimizeTask(guard_.weak(), this, id);
}

Task<void> AccessibilityService::unminimizeTask(WeakGuard alive, AccessibilityService* self, WindowID id) {
    co_await yield();
    if (!alive || !self->trusted())
        co_return;
    const Record* found = self->record(id);
    if (!found)
        co_return;
    const AXElement element = found->element;
    if (self->readBool(element, AXName::minimized) == true)
        self->accessibility_.setAttributeValue(element, AXName::minimized, false);
}

Task<void> AccessibilityService::bringAppToFront(std::int32_t pid) {
    return bringAppToFrontTask(guard_.weak(), this, pid);
}

Task<void> AccessibilityService::bringAppToFrontTask(WeakGuard alive, AccessibilityService* self,
                                                     std::int32_t pid) {
    co_await yield();
    if (!alive || !self->trusted())
        co_return;
    // Needs no record, so it also works for a process none of whose windows has been discovered.
    self->accessibility_.setAttributeValue(self->applicationElement(pid), AXName::frontmost, true);
}

Task<std::optional<Rect>> AccessibilityService::currentFrame(WindowID id) {
    return currentFrameTask(guard_.weak(), this, id);
}

Task<std::optional<Rect>> AccessibilityService::currentFrameTask(WeakGuard alive, AccessibilityService* self,
                                                                 WindowID id) {
    co_await yield();
    if (!alive)
        co_return std::nullopt;
    const Record* found = self->record(id);
    if (!found)
        co_return std::nullopt;
    // Empty as well when the position or size cannot be read; the recorded snapshot is not used as
    // a substitute.
    co_return self->readFrame(found->element);
}

} // namespace quillmar
