/*
 * Compares the two permissions with their published values, from a timer tick every three seconds
 * and from each call that asks for window control. Both ways go through check(), which publishes
 * only differences and reports a change of trust to the coordinator. A change of trust also makes
 * the next refusal open the settings again.
 */
#include "app/PermissionWatch.hpp"

#include <chrono>

namespace quillmar {

namespace {

constexpr Duration interval = std::chrono::seconds(3);

} // namespace

PermissionWatch::PermissionWatch(Loop& loop, Accessibility& accessibility, Permissions& permissions,
                                 const Localizer& localizer, PermissionView view)
    : loop_(loop), accessibility_(accessibility), permissions_(permissions), localizer_(localizer),
      view_(std::move(view)),
      message_(localizer.text(
          "Enable Quillmar in System Settings → Privacy & Security → Accessibility to move windows.")) {}

void PermissionWatch::start() {
    timer_ = RepeatingTimer(loop_, interval, [alive = guard_.weak(), this] {
        if (alive && !stopped_)
            spawn(loop_, scheduledCheck(alive, this));
    });
}

void PermissionWatch::stop() {
    stopped_ = true;
    timer_.invalidate();
}

Task<void> PermissionWatch::scheduledCheck(WeakGuard alive, PermissionWatch* self) {
    // Tested again because the watch may have been destroyed or stopped between the tick and this
    // run.
    if (alive && !self->stopped_)
        self->check();
    co_return;
}

void PermissionWatch::check() {
    const bool capture = permissions_.screenCaptureGranted();
    if (capture != view_.screenCaptureGranted.get())
        view_.screenCaptureGranted = capture;
    const bool now = accessibility_.isProcessTrusted();
    if (now == view_.trusted.get())
        return;
    // Published before the callbacks below, so that they read the new trust.
    view_.trusted = now;
    presentedHelp_ = false;
    if (!now) {
        view_.trustLost();
        return;
    }
    // Clears only the permission text; a message about something else stays.
    if (view_.message.get() == message_)
        view_.message = localizer_.text("");
    view_.trustGained();
}

bool PermissionWatch::requireWindowControl() {
    check();
    if (view_.trusted.get())
        return true;
    view_.message = message_;
    // Three refusals in a row set the message three times but open the settings once.
    if (!presentedHelp_) {
        presentedHelp_ = true;
        view_.showSettings(SettingsSection::general);
    }
    return false;
}

} // namespace quillmar
