/*
 * Sends property reads and decodes their replies, treating a null reply or an unexpected format as
 * an absent value. Request and reply are separate calls, so several reads can be sent before the
 * first is collected. The decoders return copies, which outlive the reply.
 */
#include "platform/x11/X11Replies.hpp"

namespace quillmar {

xcb_get_property_cookie_t requestProperty(xcb_connection_t* connection, xcb_window_t window,
                                          xcb_atom_t property, xcb_atom_t type, std::uint32_t longs) {
    // Reads from the start without deleting the property. The length counts 32-bit units, so 1024
    // allows 4096 bytes.
    return xcb_get_property(connection, 0, window, property, type, 0, longs);
}

XReply<xcb_get_property_reply_t> propertyReply(xcb_connection_t* connection, xcb_get_property_cookie_t cookie,
                                               bool* gone) {
    xcb_generic_error_t* error = nullptr;
    XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, &error));
    if (error) {
        // Only ever set to true, so the caller must initialise it; other errors leave it
        // untouched.
        if (gone && error->error_code == XCB_WINDOW)
            *gone = true;
        std::free(error);
    }
    return reply;
}

std::vector<std::uint32_t> cardinals(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 32)
        return {};
    auto* reader = const_cast<xcb_get_property_reply_t*>(reply);
    // The length is in bytes: 12 bytes make 3 items.
    const int length = xcb_get_property_value_length(reader) / 4;
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reader));
    return std::vector<std::uint32_t>(values, values + length);
}

std::optional<std::uint32_t> firstCardinal(const xcb_get_property_reply_t* reply) {
    auto values = cardinals(reply);
    if (values.empty())
        return std::nullopt;
    return values.front();
}

std::optional<std::string> bytes(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 8)
        return std::nullopt;
    auto* reader = const_cast<xcb_get_property_reply_t*>(reply);
    const int length = xcb_get_property_value_length(reader);
    if (length <= 0)
        return std::nullopt;
    // Built from the counted length, so zero bytes inside the value are kept.
    return std::string(static_cast<const char*>(xcb_get_property_value(reader)),
                       static_cast<std::size_t>(length));
}

bool cut(const xcb_get_property_reply_t* reply) {
    return reply && reply->bytes_after > 0;
}

} // namespace quillmar
