#pragma once

// The pointer and the modifiers from a pointer query on the request connection: one round trip to the
// server per call, never a wait for another client. The location is turned over against the primary
// monitor, as the screens' frames are, so both are in the platform's screen space.

#include "platform/Pointer.hpp"
#include "platform/x11/X11Desktop.hpp"
#include "platform/x11/X11Replies.hpp"

#include <cstdint>
#include <optional>

namespace quillmar {

class X11Pointer final : public Pointer {
public:
    explicit X11Pointer(X11Desktop& desktop) : desktop_(desktop) {}

    Point location() override;
    std::uint32_t pressedButtons() override;
    std::uint32_t modifierFlags() override;

private:
    xcb_query_pointer_cookie_t ask();
    XReply<xcb_query_pointer_reply_t> answer(xcb_query_pointer_cookie_t cookie);
    // The core modifier and button state now; 0 when the server gave none.
    std::uint16_t state();

    X11Desktop& desktop_;
};

} // namespace quillmar
