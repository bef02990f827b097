#include "platform/x11/X11Placement.hpp"

#include "platform/x11/X11Requests.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

namespace quillmar {

namespace {

// How long a manager gets to release a maximized window and redraw its borders.
constexpr auto releaseTimeout = std::chrono::milliseconds(100);

} // namespace

X11Placement::X11Placement(X11Desktop& desktop) : desktop_(desktop) {
    windowReads_ = desktop_.onWindowRead.own([this](const X11WindowInfo& info) { windowRead(info); });
}

X11Placement::~X11Placement() {
    // Writes asked for are never dropped.
    flush();
    windowReads_.cancel();
}

bool X11Placement::place(X11Pass& pass, xcb_window_t window, std::optional<Point> origin,
                         std::optional<Size> size) {
    if (auto it = pending_.find(window); it != pending_.end()) {
        if (origin)
            it->second->origin = origin;
        if (size)
            it->second->size = size;
        return true;
    }
    auto held = std::find_if(held_.begin(), held_.end(), [&](const auto& h) { return h.first == window; });
    const X11WindowInfo* info = pass.window(window);
    if (!info) {
        requested_.erase(window);
        if (held != held_.end())
            held_.erase(held);
        return false;
    }
    X11Connection& x = desktop_.requests();
    pass.frameChanged(window);
    if (!desktop_.loop()) {
        // Without a loop nothing may wait: the manager then sizes by the borders it had.
        if (info->state.maximized()) {
            requestRelease(x, window);
            pass.windowChanged(window);
        }
        send(window, info->client.size, info->extents, origin, size);
        return true;
    }
    if (held != held_.end()) {
        if (origin)
            held->second.origin = origin;
        if (size)
            held->second.size = size;
        return true;
    }
    if (!info->state.maximized()) {
        held_.emplace_back(window, Held{origin, size, info->client.size, info->extents});
        if (!std::exchange(flushPosted_, true))
            desktop_.loop()->post([this, alive = guard_.weak()] {
                if (!alive)
                    return;
                flushPosted_ = false;
                flush();
            });
        return true;
    }
    requestRelease(x, window);
    pass.windowChanged(window);
    auto pending = std::make_shared<Pending>();
    pending->origin = origin;
    pending->size = size;
    pending->maximizedSize = info->frame().size;
    pending->maximizedExtents = info->extents;
    pending_[window] = pending;
    spawn(*desktop_.loop(), finishRelease(guard_.weak(), this, window, pending));
    return true;
}

void X11Placement::flush(xcb_window_t window) {
    auto held = std::find_if(held_.begin(), held_.end(), [&](const auto& h) { return h.first == window; });
    if (held == held_.end())
        return;
    const Held writes = held->second;
    held_.erase(held);
    send(window, writes);
}

void X11Placement::flush() {
    for (const auto& [window, writes] : std::exchange(held_, {}))
        send(window, writes);
}

void X11Placement::send(xcb_window_t window, const Held& held) {
    send(window, held.client, held.extents, held.origin, held.size);
    desktop_.frameChanged(window);
}

void X11Placement::send(xcb_window_t window, Size client, const FrameExtents& extents,
                        std::optional<Point> origin, std::optional<Size> frameSize) {
    const Size read = client;
    if (frameSize) {
        client = clientSizeFor(*frameSize, extents);
        requested_[window] = Requested{client, read};
    } else if (auto it = requested_.find(window); it != requested_.end()) {
        // Still the size read before our last resize: the manager may not have applied that yet, and
        // the move must not undo it.
        if (it->second.readBefore == read)
            client = it->second.client;
        else
            requested_.erase(it);
    }
    requestMoveResize(desktop_.requests(), window, origin, client);
}

void X11Placement::windowRead(const X11WindowInfo& info) {
    // The manager applied our last resize, or someone gave the window another size since: a later move
    // keeps the size it reads.
    if (auto asked = requested_.find(info.window);
        asked != requested_.end() && asked->second.readBefore != info.client.size)
        requested_.erase(asked);
    // Writes still held go out with what the window has now.
    for (auto& [window, held] : held_)
        if (window == info.window) {
            held.client = info.client.size;
            held.extents = info.extents;
        }
    auto it = pending_.find(info.window);
    // Released once the state is gone and the borders were redrawn for it: managers drop the state and
    // resize the client before they publish the new extents.
    if (it != pending_.end() && !info.state.maximized() && info.extents != it->second->maximizedExtents)
        it->second->released.resolver()(true);
}

Task<void> X11Placement::finishRelease(WeakGuard alive, X11Placement* self, xcb_window_t window,
                                       std::shared_ptr<Pending> pending) {
    co_await pending->released.wait(releaseTimeout);
    if (!alive)
        co_return;
    self->pending_.erase(window);
    // The borders as they are now; a window that went meanwhile is left alone.
    if (const X11WindowInfo* info = self->desktop_.pass().window(window, true)) {
        self->send(window, info->client.size, info->extents, pending->origin,
                   pending->size.value_or(pending->maximizedSize));
        self->desktop_.pass().frameChanged(window);
    }
}

} // namespace quillmar
