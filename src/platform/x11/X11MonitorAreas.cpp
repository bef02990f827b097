/*
 * Reads the monitors and the docks' struts from the X server, works out the area each monitor has
 * left, and derives a lasting identifier for it. The server is asked in two steps throughout the
 * list readers: requests for all entries go out first and the replies are collected afterwards, in
 * the same order. Struts pass from readStruts through strutFrom, which drops unusable ones, to
 * usableArea, which is plain arithmetic in root coordinates. monitorUUID needs only the name and
 * EDID that readMonitors gathered.
 */
#include "platform/x11/X11MonitorAreas.hpp"

#include "platform/x11/X11Replies.hpp"

#include <xcb/randr.h>

#include <algorithm>

namespace quillmar {

namespace {

// Waits for the reply to a request sent earlier. The name in the reply has no terminating zero, so
// its length has to be passed along.
std::string atomName(xcb_connection_t* c, xcb_get_atom_name_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    XReply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, cookie, &error));
    std::free(error);
    if (!reply)
        return {};
    return std::string(xcb_get_atom_name_name(reply.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

std::vector<std::uint8_t> edidFrom(xcb_connection_t* c, xcb_randr_get_output_property_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    XReply<xcb_randr_get_output_property_reply_t> reply(
        xcb_randr_get_output_property_reply(c, cookie, &error));
    std::free(error);
    // A property the output does not have answers with format 0, so it ends up as empty as a
    // failed request.
    if (!reply || reply->format != 8)
        return {};
    const std::uint8_t* data = xcb_randr_get_output_property_data(reply.get());
    const int length = xcb_randr_get_output_property_data_length(reply.get());
    // Copied out, because the data lies inside the reply and goes away with it.
    return std::vector<std::uint8_t>(data, data + std::max(0, length));
}

// Two 64-bit FNV-1a hashes with different offsets, folded into a version-5-style identifier.
UUID hashedUUID(const std::string& text) {
    // The second offset is the first with its 32-bit halves swapped. Changing a constant, or the
    // order of xor and multiply, gives every monitor a new identifier.
    std::uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    for (unsigned char ch : text) {
        a = (a ^ ch) * 0x100000001b3ull;
        b = (b ^ ch) * 0x100000001b3ull;
    }
    UUID::Bytes bytes{};
    for (int i = 0; i < 8; ++i) {
        // Highest byte first: i = 0 shifts by 56 and i = 7 by 0. The first hash fills bytes 0 to
        // 7, the second bytes 8 to 15.
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(a >> (56 - 8 * i));
        bytes[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(b >> (56 - 8 * i));
    }
    // The high half of byte 6 becomes the version and the top two bits of byte 8 the variant: 0xAB
    // turns into 0x5B, and 0xFF into 0xBF.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x50);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return UUID(bytes);
}

// The serial number text of the EDID's display descriptors (tag 0xFF), without its padding; empty
// when there is none.
std::string serialText(const std::vector<std::uint8_t>& edid) {
    // The four 18-byte descriptors start at 54, 72, 90 and 108; the last ends at 126, hence the
    // limit. A shorter EDID ends the loop before a descriptor that would run past its data.
    for (std::size_t at = 54; at + 18 <= std::min<std::size_t>(edid.size(), 126); at += 18) {
        // A detailed timing starts with a pixel clock that is not zero, so leading zeros mark a
        // display descriptor and the fourth byte tells its kind.
        if (edid[at] != 0 || edid[at + 1] != 0 || edid[at + 2] != 0 || edid[at + 3] != 0xFF)
            continue;
        // The text is the descriptor's last 13 bytes, 5 to 17.
        std::string text(edid.begin() + static_cast<std::ptrdiff_t>(at + 5),
                         edid.begin() + static_cast<std::ptrdiff_t>(at + 18));
        // A newline ends a text shorter than 13 bytes; without one, find gives npos and the whole
        // text is kept.
        text = text.substr(0, text.find('\n'));
        while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
            text.pop_back();
        return text;
    }
    return {};
}

} // namespace

std::optional<std::vector<X11Monitor>> readMonitors(X11Connection& x) {
    // xcb shuts the connection down on a request for an extension the server lacks, so this comes
    // before any RandR call.
    if (!x.hasRandR())
        return std::nullopt;
    xcb_connection_t* c = x.xcb();
    xcb_generic_error_t* error = nullptr;
    XReply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, x.root(), 1), &error));
    std::free(error);
    if (!reply)
        return std::nullopt;

    // Holds a monitor together with its unanswered requests, so that names and EDIDs of all
    // monitors share a round trip instead of waiting one by one.
    struct Pending {
        X11Monitor monitor;
        xcb_get_atom_name_cookie_t name;
        std::vector<xcb_randr_get_output_property_cookie_t> edids;
    };
    std::vector<Pending> pending;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        Pending p;
        p.monitor.nameAtom = it.data->name;
        p.monitor.primary = it.data->primary != 0;
        p.monitor.bounds = Rect(it.data->x, it.data->y, it.data->width, it.data->height);
        p.name = xcb_get_atom_name(c, it.data->name);
        const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(it.data);
        const int count = xcb_randr_monitor_info_outputs_length(it.data);
        // Without the atom nothing is asked, the EDID stays empty and the identifier falls back to
        // the name. The length of 256 counts 32-bit units, so up to 1024 bytes are read.
        if (x.atoms().edid != XCB_NONE)
            for (int i = 0; i < count; ++i)
                p.edids.push_back(
                    xcb_randr_get_output_property(c, outputs[i], x.atoms().edid, XCB_ATOM_ANY, 0, 256, 0, 0));
        pending.push_back(std::move(p));
    }
    std::vector<X11Monitor> monitors;
    for (auto& p : pending) {
        p.monitor.name = atomName(c, p.name);
        // Every reply is collected, even once an EDID is found: one left behind would stay queued
        // in the connection.
        for (auto cookie : p.edids) {
            auto edid = edidFrom(c, cookie);
            if (p.monitor.edid.empty())
                p.monitor.edid = std::move(edid);
        }
        monitors.push_back(std::move(p.monitor));
    }
    // The primary first; without one, RandR's first stands in as it does for the manager.
    std::stable_partition(monitors.begin(), monitors.end(), [](const X11Monitor& m) { return m.primary; });
    return monitors;
}

Point primaryOrigin(X11Connection& x) {
    return primaryOriginReply(x, requestPrimaryOrigin(x));
}

// Only sends. The caller must hand the result to one of the two reply functions, once, as they
// take both replies off the connection.
PrimaryOriginRequest requestPrimaryOrigin(X11Connection& x) {
    PrimaryOriginRequest request;
    request.root = xcb_get_geometry(x.xcb(), x.root());
    if (x.hasRandR()) {
        request.sent = true;
        request.cookie = xcb_randr_get_monitors(x.xcb(), x.root(), 1);
    }
    return request;
}

Point primaryOriginReply(X11Connection& x, PrimaryOriginRequest request) {
    return primaryBoundsReply(x, request).origin;
}

Rect primaryBoundsReply(X11Connection& x, PrimaryOriginRequest request) {
    xcb_generic_error_t* error = nullptr;
    XReply<xcb_get_geometry_reply_t> root(xcb_get_geometry_reply(x.xcb(), request.root, &error));
    std::free(error);
    // Read before the monitors are looked at, so the geometry reply is collected on every path,
    // whether or not the fallback is needed.
    const Rect whole = root ? Rect(0, 0, root->width, root->height) : Rect(Point{}, x.screenSize());
    if (!request.sent)
        return whole;
    error = nullptr;
    XReply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(x.xcb(), request.cookie, &error));
    std::free(error);
    if (!reply)
        return whole;
    std::optional<Rect> first;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        const Rect bounds(it.data->x, it.data->y, it.data->width, it.data->height);
        if (it.data->primary)
            return bounds;
        if (!first)
            first = bounds;
    }
    // With no primary this is the first monitor listed; an empty list gives the whole root.
    return first.value_or(whole);
}

Size rootSize(X11Connection& x) {
    xcb_generic_error_t* error = nullptr;
    XReply<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(x.xcb(), xcb_get_geometry(x.xcb(), x.root()), &error));
    std::free(error);
    if (!reply)
        return Size{static_cast<double>(x.screen()->width_in_pixels),
                    static_cast<double>(x.screen()->height_in_pixels)};
    return Size{static_cast<double>(reply->width), static_cast<double>(reply->height)};
}

// Twelve partial values win outright: if they are all zero the result is none, and the plain strut
// is not consulted.
std::optional<X11Strut> strutFrom(const std::vector<std::uint32_t>& partial,
                                  const std::vector<std::uint32_t>& plain, const Size& root) {
    auto d = [](std::uint32_t v) { return static_cast<double>(v); };
    X11Strut s;
    if (partial.size() == 12) {
        s = X11Strut{d(partial[0]), d(partial[1]), d(partial[2]),  d(partial[3]),
                     d(partial[4]), d(partial[5]), d(partial[6]),  d(partial[7]),
                     d(partial[8]), d(partial[9]), d(partial[10]), d(partial[11])};
    } else if (plain.size() == 4) {
        // The ends are inclusive. On a 1920 by 1080 root, a plain strut of 0, 0, 0, 30 becomes a
        // bottom strip 30 high from x 0 to 1919.
        s = X11Strut{d(plain[0]), d(plain[1]),     d(plain[2]), d(plain[3]),    0, root.height - 1,
                     0,           root.height - 1, 0,           root.width - 1, 0, root.width - 1};
    } else {
        return std::nullopt;
    }
    // Both properties begin with the left, right, top and bottom widths, so one check serves
    // either.
    const auto& widths = partial.size() == 12 ? partial : plain;
    const double limits[4] = {root.width, root.width, root.height, root.height};
    // The signed reading catches a width such as 4294967295, which is -1. A width equal to the
    // root's size still passes.
    for (std::size_t i = 0; i < 4; ++i)
        if (static_cast<std::int32_t>(widths[i]) < 0 || d(widths[i]) > limits[i])
            return std::nullopt;
    if (s.left <= 0 && s.right <= 0 && s.top <= 0 && s.bottom <= 0)
        return std::nullopt;
    return s;
}

std::vector<X11Strut> readStruts(X11Connection& x, const std::vector<xcb_window_t>& clients,
                                 const Size& root) {
    xcb_connection_t* c = x.xcb();
    auto& e = x.ewmh();
    // Both properties are asked for every client up front, which saves a second round trip for
    // those that have only the plain one.
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    cookies.reserve(clients.size());
    for (xcb_window_t w : clients)
        cookies.emplace_back(requestProperty(c, w, e._NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 12),
                             requestProperty(c, w, e._NET_WM_STRUT, XCB_ATOM_CARDINAL, 4));
    std::vector<X11Strut> struts;
    for (auto& [partialCookie, plainCookie] : cookies) {
        auto partial = cardinals(propertyReply(c, partialCookie).get());
        auto plain = cardinals(propertyReply(c, plainCookie).get());
        if (auto strut = strutFrom(partial, plain, root))
            struts.push_back(*strut);
    }
    return struts;
}

// Edges only move inwards, each to the furthest strip, so struts do not add up: top panels of 30
// and 50 on one monitor take 50, not 80.
Rect usableArea(const Rect& monitor, const std::vector<X11Strut>& struts, const Size& root) {
    double minX = monitor.minX(), maxX = monitor.maxX(), minY = monitor.minY(), maxY = monitor.maxY();
    // Each strut is a strip along one root edge; the end coordinates are inclusive.
    for (const X11Strut& s : struts) {
        if (s.left > 0) {
            Rect strip(0, s.leftStartY, s.left, s.leftEndY - s.leftStartY + 1);
            if (strip.intersects(monitor))
                minX = std::max(minX, strip.maxX());
        }
        if (s.right > 0) {
            // On a root 3840 wide, a right strut of 40 starts at 3800. A monitor from 1920 to 3840
            // then ends at 3800, while one from 0 to 1920 is left alone.
            Rect strip(root.width - s.right, s.rightStartY, s.right, s.rightEndY - s.rightStartY + 1);
            if (strip.intersects(monitor))
                maxX = std::min(maxX, strip.minX());
        }
        if (s.top > 0) {
            Rect strip(s.topStartX, 0, s.topEndX - s.topStartX + 1, s.top);
            if (strip.intersects(monitor))
                minY = std::max(minY, strip.maxY());
        }
        if (s.bottom > 0) {
            // With a root 1440 high, a bottom strut of 40 covers 1400 to 1440, which a monitor
            // from 0 to 1080 does not reach.
            Rect strip(s.bottomStartX, root.height - s.bottom, s.bottomEndX - s.bottomStartX + 1, s.bottom);
            if (strip.intersects(monitor))
                maxY = std::min(maxY, strip.minY());
        }
    }
    // Strips from opposite edges may cross; the size then stops at zero instead of turning
    // negative.
    return Rect(minX, minY, std::max(0.0, maxX - minX), std::max(0.0, maxY - minY));
}

UUID monitorUUID(const X11Monitor& monitor) {
    // Bytes 8–17 of an EDID hold the manufacturer, product code, serial number and week/year: the
    // same panel answers the same identifier on every port and every start.
    const auto& edid = monitor.edid;
    // Too short to hold the identifying bytes. The "name:" and "edid:" prefixes keep the two kinds
    // of key from coinciding.
    if (edid.size() < 18)
        return hashedUUID("name:" + monitor.name);
    std::string key = "edid:" + std::string(edid.begin() + 8, edid.begin() + 18);
    // Many panels leave the numeric serial at zero, so two of one model would share an identifier:
    // their serial text tells them apart, and without one their port does.
    if (std::all_of(edid.begin() + 12, edid.begin() + 16, [](std::uint8_t b) { return b == 0; })) {
        // Differing marks keep a serial text from matching a port name. A key ending in "@DP-1"
        // changes when the panel moves to another port; one ending in a serial text does not.
        const std::string serial = serialText(edid);
        key += serial.empty() ? "@" + monitor.name : "#" + serial;
    }
    return hashedUUID(key);
}

} // namespace quillmar
