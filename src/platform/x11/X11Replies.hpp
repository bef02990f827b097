#pragma once

// Reply ownership and property decoding shared by the readers. Every reply is collected with an error
// pointer, so a failed request (a window that vanished meanwhile) answers none instead of reaching the
// event queue as a stray error.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

template <typename T>
using XReply = std::unique_ptr<T, FreeDeleter>;

// Any request's reply, collected with its error dropped: none when the request failed. `read` is the
// request's xcb reply function.
template <typename Reply, typename Cookie, typename Read>
XReply<Reply> replyOf(xcb_connection_t* connection, Cookie cookie, Read read) {
    xcb_generic_error_t* error = nullptr;
    XReply<Reply> reply(read(connection, cookie, &error));
    std::free(error);
    return reply;
}

// The property's reply; none when the request failed (the window is gone). `gone` is set on BadWindow.
XReply<xcb_get_property_reply_t> propertyReply(xcb_connection_t* connection, xcb_get_property_cookie_t cookie,
                                               bool* gone = nullptr);

xcb_get_property_cookie_t requestProperty(xcb_connection_t* connection, xcb_window_t window,
                                          xcb_atom_t property, xcb_atom_t type, std::uint32_t longs = 1024);

// The 32-bit items of a property of format 32; empty when absent or of another format.
std::vector<std::uint32_t> cardinals(const xcb_get_property_reply_t* reply);
std::optional<std::uint32_t> firstCardinal(const xcb_get_property_reply_t* reply);
// The bytes of a property of format 8; none when absent or empty.
std::optional<std::string> bytes(const xcb_get_property_reply_t* reply);
// Whether the property holds more than the reply carried (the read asked for less).
bool cut(const xcb_get_property_reply_t* reply);

} // namespace quillmar
