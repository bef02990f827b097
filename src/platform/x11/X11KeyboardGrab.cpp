#include "platform/x11/X11KeyboardGrab.hpp"

#include "platform/x11/X11Replies.hpp"

#include <xcb/xcbext.h>

#include <utility>

namespace quillmar {

namespace {

// How soon a reply is looked for again, and how soon a refused grab is asked again.
constexpr auto replyCheck = std::chrono::milliseconds(1);
constexpr auto askAgain = std::chrono::milliseconds(10);

// Events carry the number of the last request of ours the server had handled: those before our grab
// are about an earlier grab (the hot key's, or one released since) or an earlier state of the window.
bool afterGrab(std::uint16_t eventSequence, std::uint16_t grabSequence) {
    return static_cast<std::uint16_t>(eventSequence - grabSequence) < 0x8000;
}

} // namespace

X11KeyboardGrab::X11KeyboardGrab(X11Desktop& desktop, X11HotKeys& hotKeys)
    : desktop_(desktop), hotKeys_(hotKeys) {
    otherKeys_ = hotKeys_.onOtherKey.own([this](const KeyPress& key) { pressed(key); });
    focusOuts_ = desktop_.events().onFocusOut.own(
        [this](const xcb_focus_out_event_t& event, bool sent) { focusOut(event, sent); });
    unmaps_ =
        desktop_.events().onUnmapped.own([this](const xcb_unmap_notify_event_t& event) { unmapped(event); });
}

X11KeyboardGrab::~X11KeyboardGrab() {
    release();
}

void X11KeyboardGrab::grab(std::function<void(const KeyPress&)> onKey, std::function<void()> onLost,
                           std::uint64_t window) {
    onKey_ = std::move(onKey);
    onLost_ = std::move(onLost);
    // Held or being asked for: only the handlers change.
    if (state_ != State::idle || !desktop_.loop())
        return;
    X11EventConnection& events = desktop_.events();
    grabWindow_ = window == wholeScreen ? events.connection().root() : static_cast<xcb_window_t>(window);
    // Before the grab is asked: an unmap after it is then always reported.
    if (window != wholeScreen)
        events.watchUnmap(grabWindow_);
    state_ = State::asking;
    const auto now = std::chrono::steady_clock::now();
    giveUpAt_ = now + retryFor;
    stopWaitingAt_ = now + waitForWindow;
    ask();
}

void X11KeyboardGrab::ask() {
    timer_ = 0;
    X11Connection& x = desktop_.events().connection();
    cookie_ = xcb_grab_keyboard(x.xcb(), 0, grabWindow_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                XCB_GRAB_MODE_ASYNC);
    replyAwaited_ = true;
    x.flush();
    timer_ = desktop_.loop()->postAfter(replyCheck, [this, alive = alive_.weak()] {
        if (alive)
            collect();
    });
}

void X11KeyboardGrab::collect() {
    timer_ = 0;
    X11Connection& x = desktop_.events().connection();
    if (x.broken()) {
        replyAwaited_ = false;
        lose();
        return;
    }
    void* answer = nullptr;
    xcb_generic_error_t* error = nullptr;
    const bool arrived = xcb_poll_for_reply(x.xcb(), cookie_.sequence, &answer, &error) != 0;
    // Reading the reply may have queued events behind it.
    desktop_.events().requestsMade();
    if (!arrived) {
        timer_ = desktop_.loop()->postAfter(replyCheck, [this, alive = alive_.weak()] {
            if (alive)
                collect();
        });
        return;
    }
    replyAwaited_ = false;
    XReply<xcb_grab_keyboard_reply_t> reply(static_cast<xcb_grab_keyboard_reply_t*>(answer));
    std::free(error);
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
        state_ = State::held;
        grabSequence_ = static_cast<std::uint16_t>(cookie_.sequence);
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The window is not shown yet: the other client's hold is counted from when it is.
    if (reply && reply->status == XCB_GRAB_STATUS_NOT_VIEWABLE && now < stopWaitingAt_)
        giveUpAt_ = now + retryFor;
    // Refused (another client holds the keyboard, or the hot key's own grab is just ending): ask
    // again for a while. A window gone answers an error: nothing to ask again for.
    if (reply && now < giveUpAt_) {
        timer_ = desktop_.loop()->postAfter(askAgain, [this, alive = alive_.weak()] {
            if (alive)
                ask();
        });
        return;
    }
    lose();
}

void X11KeyboardGrab::release() {
    if (state_ == State::idle)
        return;
    state_ = State::idle;
    cancelTimer();
    discardReply();
    onKey_ = nullptr;
    onLost_ = nullptr;
    // Also after a grab still on its way: the server answers it first, then releases it.
    X11Connection& x = desktop_.events().connection();
    xcb_ungrab_keyboard(x.xcb(), XCB_CURRENT_TIME);
    x.flush();
    desktop_.events().requestsMade();
}

void X11KeyboardGrab::pressed(const KeyPress& key) {
    if (state_ != State::held || !onKey_)
        return;
    // A copy: the handler may release or replace the grab.
    auto handler = onKey_;
    handler(key);
}

bool X11KeyboardGrab::endsGrab(const xcb_focus_out_event_t& event, bool sent, std::uint16_t grabSequence) {
    if (sent)
        return false;
    if (event.mode != XCB_NOTIFY_MODE_GRAB && event.mode != XCB_NOTIFY_MODE_UNGRAB)
        return false;
    if (event.detail == XCB_NOTIFY_DETAIL_POINTER_ROOT || event.detail == XCB_NOTIFY_DETAIL_NONE)
        return false;
    return afterGrab(event.sequence, grabSequence);
}

void X11KeyboardGrab::focusOut(const xcb_focus_out_event_t& event, bool sent) {
    if (state_ != State::held || event.event != grabWindow_)
        return;
    if (endsGrab(event, sent, grabSequence_))
        lose();
}

void X11KeyboardGrab::unmapped(const xcb_unmap_notify_event_t& event) {
    // The server ended the grab as it unmapped the window.
    if (state_ == State::held && event.window == grabWindow_ && afterGrab(event.sequence, grabSequence_))
        lose();
}

void X11KeyboardGrab::lose() {
    state_ = State::idle;
    cancelTimer();
    discardReply();
    auto lost = std::exchange(onLost_, nullptr);
    onKey_ = nullptr;
    if (lost)
        lost();
}

void X11KeyboardGrab::cancelTimer() {
    if (timer_ && desktop_.loop())
        desktop_.loop()->cancelTimer(timer_);
    timer_ = 0;
}

void X11KeyboardGrab::discardReply() {
    if (std::exchange(replyAwaited_, false))
        xcb_discard_reply(desktop_.events().connection().xcb(), cookie_.sequence);
}

} // namespace quillmar
