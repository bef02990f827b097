#pragma once

// The switcher's keyboard grab: an active grab of the keyboard on the root window, taken on the event
// connection, the one holding the hot-key grabs. While the switcher's shortcut is still down, that
// connection's passive grab is active, and the server lets the same client turn it into an active one.
// A grab that another client holds answers AlreadyGrabbed: it is asked again on later loop turns for a
// while, never by waiting on the loop thread. Replies are collected on loop turns too.
//
// Key presses come through the hot keys, which keep their own combinations: the rest arrive here in
// the stored code space. The grab is lost when the server reports focus leaving the root because of a
// grab change that is not our own release.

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

    X11KeyboardGrab(X11Desktop& desktop, X11HotKeys& hotKeys);
    ~X11KeyboardGrab() override;

    X11KeyboardGrab(const X11KeyboardGrab&) = delete;
    X11KeyboardGrab& operator=(const X11KeyboardGrab&) = delete;

    void grab(std::function<void(const KeyPress&)> onKey, std::function<void()> onLost) override;
    void release() override;

    bool held() const { return state_ == State::held; }

    // Whether a focus change on the root ends a grab taken by the request numbered `grabSequence`:
    // only the server's own events about a grab change after it, not the focus leaving for the
    // pointer's root or for none (which a grab taken from such a focus itself reports).
    static bool endsGrab(const xcb_focus_out_event_t& event, bool sent, std::uint16_t grabSequence);

private:
    enum class State { idle, asking, held };

    void ask();
    void collect();
    void pressed(const KeyPress& key);
    void focusOut(const xcb_focus_out_event_t& event, bool sent);
    void lose();
    void cancelTimer();
    void discardReply();

    X11Desktop& desktop_;
    X11HotKeys& hotKeys_;
    State state_ = State::idle;
    std::function<void(const KeyPress&)> onKey_;
    std::function<void()> onLost_;
    // The grab request whose reply is awaited, and when asking again stops.
    bool replyAwaited_ = false;
    xcb_grab_keyboard_cookie_t cookie_{};
    std::chrono::steady_clock::time_point giveUpAt_{};
    std::uint16_t grabSequence_ = 0;
    TimerId timer_ = 0;
    // Expires with the grab, for the calls it posts on the loop.
    LifetimeGuard alive_;
    // The keys no hot key takes and the root's focus changes, the grab's while it exists.
    Subscription otherKeys_;
    Subscription focusOuts_;
};

} // namespace quillmar
