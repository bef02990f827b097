#pragma once

// The keyboard grab: an active grab of the keyboard taken on the event connection, the one holding the
// hot-key grabs. While the switcher's shortcut is still down, that connection's passive grab is active,
// and the server lets the same client turn it into an active one. The switcher's grab is taken on the
// root window; the recorder's on its sheet's window, so that the server itself ends it the moment the
// sheet stops being viewable, whoever unmapped it. A grab that another client holds answers
// AlreadyGrabbed, one on a window not viewable yet NotViewable: both are asked again on later loop turns
// for a while, never by waiting on the loop thread. Replies are collected on loop turns too.
//
// Key presses come through the hot keys, which keep their own combinations: the rest arrive here in
// the stored code space. A grab on the root is lost when the server reports focus leaving the root
// because of a grab change that is not our own release; a grab on a window, when that window is
// unmapped (the server ended the grab with it).

#include "platform/KeyboardGrab.hpp"
#include "platform/x11/X11Desktop.hpp"
#include "platform/x11/X11HotKeys.hpp"
#include "runtime/Subscription.hpp"
#include "runtime/WeakGuard.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace quillmar {

class X11KeyboardGrab final : public KeyboardGrab {
public:
    // How long a grab refused because another client holds the keyboard is asked again.
    static constexpr auto retryFor = std::chrono::milliseconds(200);
    // How long a grab on a window that is not viewable yet is asked again: the window manager maps a
    // new window after it has framed it, later still on a busy machine.
    static constexpr auto waitForWindow = std::chrono::seconds(3);

    X11KeyboardGrab(X11Desktop& desktop, X11HotKeys& hotKeys);
    ~X11KeyboardGrab() override;

    X11KeyboardGrab(const X11KeyboardGrab&) = delete;
    X11KeyboardGrab& operator=(const X11KeyboardGrab&) = delete;

    void grab(std::function<void(const KeyPress&)> onKey, std::function<void()> onLost,
              std::uint64_t window) override;
    void release() override;

    bool held() const { return state_ == State::held; }

    // Whether a focus change on the grab window ends a grab taken by the request numbered
    // `grabSequence`: only the server's own events about a grab change after it, not the focus leaving
    // for the pointer's root or for none (which a grab taken from such a focus itself reports).
    static bool endsGrab(const xcb_focus_out_event_t& event, bool sent, std::uint16_t grabSequence);

private:
    enum class State { idle, asking, held };

    void ask();
    void collect();
    void pressed(const KeyPress& key);
    void focusOut(const xcb_focus_out_event_t& event, bool sent);
    void unmapped(const xcb_unmap_notify_event_t& event);
    void lose();
    void cancelTimer();
    void discardReply();

    X11Desktop& desktop_;
    X11HotKeys& hotKeys_;
    State state_ = State::idle;
    std::function<void(const KeyPress&)> onKey_;
    std::function<void()> onLost_;
    // The root, or the window of ours the grab is for.
    xcb_window_t grabWindow_ = XCB_NONE;
    // The grab request whose reply is awaited, and when asking again stops: for a keyboard another
    // client holds, and for a window that does not show.
    bool replyAwaited_ = false;
    xcb_grab_keyboard_cookie_t cookie_{};
    std::chrono::steady_clock::time_point giveUpAt_{};
    std::chrono::steady_clock::time_point stopWaitingAt_{};
    std::uint16_t grabSequence_ = 0;
    TimerId timer_ = 0;
    // Expires with the grab, for the calls it posts on the loop.
    LifetimeGuard alive_;
    // The keys no hot key takes, the focus changes and the unmapped windows, the grab's while it exists.
    Subscription otherKeys_;
    Subscription focusOuts_;
    Subscription unmaps_;
};

} // namespace quillmar
