/*
 * Detects the pointer resting on the visible strip of a stacked window and shows a captured image
 * of that window when others cover it. Monitored events and the pointer timer enter through
 * handle, which keeps the hovered set and starts a delayed task. That task resolves the set to one
 * window, captures it, shows it and starts a second task that renews the image. The tasks are
 * static coroutines on a raw pointer, so after a suspension they test the weak guard before
 * touching the object, then check for cancellation and changed state.
 */
#include "runtime/Sleep.hpp"
#include "services/AccessibilityService.hpp"
#include "services/StackHover.hpp"
#include "services/StackHoverPort.hpp"
#include "services/StackPreviewCapture.hpp"
#include "services/StackPreviewLayout.hpp"
#include "services/WindowServer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace quillmar {

namespace {

constexpr Duration refreshInterval = std::chrono::seconds(1);

// A delay in seconds from the settings as a duration the loop can wait; bounded so the conversion holds.
Duration delay(double seconds) {
    // Written as a negation so that NaN also gives no delay, as zero and negative values do.
    if (!(seconds > 0))
        return Duration::zero();
    // The cap is one day: a setting of 100000 seconds waits 86400.
    const std::chrono::duration<double> bounded(std::min(seconds, 86400.0));
    return std::chrono::duration_cast<Duration>(bounded);
}

bool insideAny(Point point, const std::vector<Rect>& frames) {
    return std::any_of(frames.begin(), frames.end(),
                       [&](const Rect& frame) { return frame.contains(point); });
}

std::string caption(const ManagedWindow& window) {
    // Application "Editor" with title "Notes" gives "Editor — Notes"; without a title it is just
    // "Editor".
    return window.title.empty() ? window.application : window.application + " \u2014 " + window.title;
}

} // namespace

// Leaves lastPointer_ alone, so a pointer resting on the point last evaluated does not start the
// hover again. The panel is hidden only if a preview was up, which makes repeated calls harmless.
void StackHover::dismiss() {
    pending_.cancel();
    refresh_.cancel();
    hoveredIDs_.clear();
    if (preview_) {
        preview_.reset();
        panel_.hide();
    }
}

// Monitored events other than mouseMoved arrive with moving false, so a click, drag or scroll ends
// the hover through this test.
bool StackHover::hoverPossible(bool moving) {
    return moving && !buttonsPressed() && coordinator_.isTrusted() && !coordinator_.isBusy() &&
           coordinator_.preferences().stackPreviews && platform_.capture.captureGranted();
}

void StackHover::handle(bool moving) {
    if (!hoverPossible(moving)) {
        if (preview_ || !hoveredIDs_.empty())
            dismiss();
        return;
    }
    const Point point = pointer();
    // The timer calls in even when the pointer rests; an unchanged point must not disturb a
    // running delay or a preview.
    if (lastPointer_ == point)
        return;
    lastPointer_ = point;

    if (preview_) {
        // While a preview is up only its own strip counts, tested with the frame recorded when it
        // began. Leaving it just dismisses; a neighbouring strip is picked up when the pointer
        // next changes position.
        if (!StackHoverTarget::isHeader(point, preview_->source.frame, preview_->reveal) ||
            insideAny(point, preview_->coveredBy))
            dismiss();
        return;
    }

    // Strips of several members can contain the point, so this is a set of candidates; resolve
    // later narrows it to one window.
    std::unordered_set<WindowID> hovered;
    for (const Stack& group : groups_) {
        const auto reveal = group.reveal();
        for (const auto& [id, frame] : group.frames)
            if (StackHoverTarget::isHeader(point, frame, reveal))
                hovered.insert(id);
    }
    // The same strips: a running delay keeps running, a held state stays held.
    if (hovered == hoveredIDs_)
        return;
    // Cancels the delay of the previous strips. It also empties hoveredIDs_, so the new set must
    // be stored after it.
    dismiss();
    if (hovered.empty())
        return;
    hoveredIDs_ = std::move(hovered);
    pending_ = spawn(platform_.loop,
                     previewAfterDelay(guard_.weak(), this, delay(coordinator_.preferences().previewDelay)));
}

Task<void> StackHover::previewAfterDelay(WeakGuard alive, StackHover* self, Duration wait) {
    co_await sleep(wait);
    if (isCancelled() || !alive)
        co_return;
    co_await beginPreview(alive, self);
}

Task<void> StackHover::beginPreview(WeakGuard alive, StackHover* self) {
    // Trust and business were last checked before the delay and may have changed during it.
    if (!self->coordinator_.isTrusted() || self->coordinator_.isBusy())
        co_return;
    const auto resolved = co_await resolve(alive, self);
    if (!alive)
        co_return;
    // After a cancellation hoveredIDs_ may already belong to a newer hover, so only a task that is
    // still current clears it.
    if (!resolved) {
        // The next move over a strip tries again after the delay.
        if (!isCancelled())
            self->hoveredIDs_.clear();
        co_return;
    }
    if (isCancelled())
        co_return;

    // A window nothing covers needs no preview; no new attempt until the hovered strips change.
    const auto covering = StackHoverTarget::coveringWindows(resolved->entry, resolved->list);
    if (covering.empty())
        co_return;
    // Looked up before the capture suspends, because the groups can change meanwhile; the strip
    // test afterwards uses this value.
    const auto reveal = self->reveal(resolved->window.id);
    std::vector<Rect> coveredBy;
    for (const auto& entry : covering)
        coveredBy.push_back(entry.frame);

    auto image = co_await StackPreview::capture(self->platform_.capture, resolved->entry.id,
                                                StackPreview::captureWidth);
    // A failed capture leaves hoveredIDs_ set, so moving within the same strips does not try
    // again.
    if (!alive || !image)
        co_return;
    if (isCancelled() || self->coordinator_.isBusy() || self->buttonsPressed())
        co_return;
    // The pointer may have moved during the capture, so it must still be on the strip and outside
    // the covering windows.
    const Point point = self->pointer();
    if (!StackHoverTarget::isHeader(point, resolved->entry.frame, reveal) || insideAny(point, coveredBy))
        co_return;

    // The anchor is the unmirrored pointer location, as the panel layout works in the platform's
    // screen space. preview_ must be set before the refresh task starts, since that task stops
    // when it finds none.
    self->preview_ = Preview{resolved->window, resolved->entry,           std::move(coveredBy),
                             reveal,           caption(resolved->window), self->platform_.pointer.location()};
    self->show(*image, self->preview_->title, self->preview_->anchor);
    // The task takes its own copy of the preview, so its title and anchor outlive a reset of
    // preview_.
    self->refresh_ = spawn(self->platform_.loop, refreshPreview(alive, self, *self->preview_));
}

// Narrows the hovered set to one window and its on-screen entry. The accessibility hit test
// decides first: blocked ends the attempt, member names the window, and any other answer leaves
// the choice to the positions in the window list.
Task<std::optional<StackHover::Resolved>> StackHover::resolve(WeakGuard alive, StackHover* self) {
    if (self->buttonsPressed())
        co_return std::nullopt;
    const Point point = self->pointer();
    // A copy, compared with hoveredIDs_ after the hit test to notice that the hover moved on to
    // other strips.
    const auto candidates = self->hoveredIDs_;
    const StackHoverHit hit = co_await self->coordinator_.ax().stackHoverHit(point, candidates);
    if (!alive || isCancelled() || self->coordinator_.isBusy() || self->hoveredIDs_ != candidates ||
        self->buttonsPressed())
        co_return std::nullopt;
    if (hit.kind() == StackHoverHit::Kind::blocked)
        co_return std::nullopt;

    auto list = WindowServer::visibleWindows(self->platform_.windowList);
    std::vector<ManagedWindow> members;
    for (const ManagedWindow& window : self->coordinator_.currentWindows())
        if (window.isEligible() && candidates.contains(window.id))
            members.push_back(window);

    if (hit.kind() == StackHoverHit::Kind::member) {
        const auto member = std::find_if(members.begin(), members.end(), [&](const ManagedWindow& window) {
            return window.id == hit.window();
        });
        if (member == members.end())
            co_return std::nullopt;
        // The hit test used an earlier pointer position, so the current one is tested against the
        // frame the window list reports.
        auto entry = WindowServer::matchingWindow(*member, list);
        if (!entry || !StackHoverTarget::isHeader(self->pointer(), entry->frame, self->reveal(member->id)))
            co_return std::nullopt;
        co_return Resolved{*member, std::move(*entry), std::move(list)};
    }
    auto found = StackHoverTarget::resolve(self->pointer(), list, members,
                                           [self](const WindowID& id) { return self->reveal(id); });
    if (!found)
        co_return std::nullopt;
    co_return Resolved{std::move(found->window), std::move(found->entry), std::move(list)};
}

Task<void> StackHover::refreshPreview(WeakGuard alive, StackHover* self, Preview shown) {
    while (!isCancelled()) {
        co_await sleep(refreshInterval);
        // Another preview may have replaced this one during the wait; comparing the source
        // identifier keeps an old task from drawing over it.
        if (!alive || isCancelled() || !self->preview_ || self->preview_->source.id != shown.source.id)
            co_return;
        auto image = co_await StackPreview::capture(self->platform_.capture, shown.source.id,
                                                    StackPreview::captureWidth);
        // A failed capture ends the refreshing; the last image stays up.
        if (!alive || !image)
            co_return;
        // The capture suspended as well, so the same conditions are tested again before drawing.
        if (isCancelled() || !self->preview_ || self->preview_->source.id != shown.source.id)
            co_return;
        self->show(*image, shown.title, shown.anchor);
    }
}

// Serves the first image and each refresh. Preferences and screens are read on each call, while
// the anchor stays the one given when the preview appeared.
void StackHover::show(const WindowImage& image, const std::string& title, Point anchor) {
    const Size imageSize{static_cast<double>(image.width), static_cast<double>(image.height)};
    const auto layout = StackPreview::panelLayout(
        imageSize, StackPreview::maximumImage(coordinator_.preferences().previewSize), anchor,
        platform_.screens.screens(), platform_.capture.mainScreen());
    panel_.show(image, title, layout);
}

} // namespace quillmar
