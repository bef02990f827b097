/*
 * Reads properties, geometry and ownership of X windows in batches, and turns size hints and owner
 * claims into values the rest of the program can use. A read runs in two halves that share a set
 * of cookies: request() sends what the field bits ask for without waiting, and collect() later
 * takes the replies under the same bits. readWindows() sends the requests of the whole batch
 * before it collects the first reply, so the batch costs about one round trip rather than one per
 * window. A second pass asks for the claimed pid of windows whose owner the server could not name.
 * A window that vanished on the way becomes an empty entry, so results stay aligned with the
 * windows asked for.
 */
#include "platform/x11/X11WindowInfo.hpp"

#include "platform/x11/X11Replies.hpp"
#include "platform/x11/X11Text.hpp"

#include <xcb/res.h>

#include <algorithm>

namespace quillmar {

namespace {

// The pid and host the client claims: read only where the server cannot name the owner, since the
// server's answer wins wherever it has one.
constexpr unsigned claimedOwner = 128;

// The replies still owed for one window. Only the cookies of the fields asked for are filled in;
// the others stay zero and stand for no request, so they must not be waited on.
struct Cookies {
    xcb_get_geometry_cookie_t geometry{};
    xcb_translate_coordinates_cookie_t translation{};
    xcb_get_property_cookie_t extents{};
    xcb_get_property_cookie_t wmPID{};
    xcb_get_property_cookie_t clientMachine{};
    xcb_get_property_cookie_t wmState{};
    xcb_res_query_client_ids_cookie_t clientIDs{};
    xcb_get_property_cookie_t wmClass{};
    xcb_get_property_cookie_t role{};
    xcb_get_property_cookie_t netName{};
    xcb_get_property_cookie_t name{};
    xcb_get_property_cookie_t state{};
    xcb_get_property_cookie_t type{};
    xcb_get_property_cookie_t transientFor{};
    xcb_get_property_cookie_t actions{};
    xcb_get_property_cookie_t hints{};
    xcb_get_property_cookie_t desktop{};
    xcb_get_property_cookie_t opacity{};
    xcb_get_window_attributes_cookie_t attributes{};
};

// Sends the requests for one window and returns at once. Each condition here has its twin in
// collect(): a request added under one set of bits must be collected under the same set, or a
// reply is left behind or a zero cookie is waited on.
Cookies request(X11Connection& x, xcb_window_t w, unsigned fields) {
    xcb_connection_t* c = x.xcb();
    auto& e = x.ewmh();
    Cookies k;
    if (fields & X11Fields::geometry) {
        k.geometry = xcb_get_geometry(c, w);
        // A window's own geometry is relative to its parent, which is the frame once a window
        // manager has reparented it. Translating the client's origin to the root gives its place
        // on the screen instead.
        k.translation = xcb_translate_coordinates(c, w, x.root(), 0, 0);
        k.extents = requestProperty(c, w, e._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
    }
    // With the resource extension the server is asked for the pid and the client's claim is not
    // read yet. Without it, the claim is the only source and goes out in this first batch.
    if ((fields & X11Fields::identity) && x.hasResources()) {
        xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        k.clientIDs = xcb_res_query_client_ids(c, 1, &spec);
    }
    if ((fields & claimedOwner) || ((fields & X11Fields::identity) && !x.hasResources())) {
        k.wmPID = requestProperty(c, w, e._NET_WM_PID, XCB_ATOM_CARDINAL, 1);
        k.clientMachine = requestProperty(c, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 64);
    }
    if (fields & X11Fields::naming) {
        k.wmClass = requestProperty(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
        k.role = requestProperty(c, w, x.atoms().wmWindowRole, XCB_ATOM_STRING, 256);
    }
    if (fields & X11Fields::title) {
        k.netName = requestProperty(c, w, e._NET_WM_NAME, x.atoms().utf8String, 4096);
        // Any type is accepted because clients store this name in more than one encoding;
        // collect() looks at the type of the reply to decide how to decode it.
        k.name = requestProperty(c, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 4096);
    }
    if (fields & X11Fields::status) {
        k.state = requestProperty(c, w, e._NET_WM_STATE, XCB_ATOM_ATOM, 64);
        k.type = requestProperty(c, w, e._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 64);
        k.desktop = requestProperty(c, w, e._NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 1);
        k.opacity = requestProperty(c, w, x.atoms().windowOpacity, XCB_ATOM_CARDINAL, 1);
    }
    // Both groups need the attributes, so they are asked for once when either bit is set.
    if (fields & (X11Fields::status | X11Fields::topLevel))
        k.attributes = xcb_get_window_attributes(c, w);
    if (fields & X11Fields::abilities) {
        k.transientFor = requestProperty(c, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
        k.actions = requestProperty(c, w, e._NET_WM_ALLOWED_ACTIONS, XCB_ATOM_ATOM, 64);
        k.hints = requestProperty(c, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
    }
    if (fields & X11Fields::topLevel)
        k.wmState = requestProperty(c, w, x.atoms().wmState, x.atoms().wmState, 2);
    return k;
}

// Empty when the request failed or the server listed no pid, which is what sends the caller to the
// client's own claim.
std::optional<std::uint32_t> pidFromResources(xcb_connection_t* c, xcb_res_query_client_ids_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    XReply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(c, cookie, &error));
    // An error is allocated by xcb and belongs to the caller; freeing null is harmless, so no test
    // is needed.
    std::free(error);
    if (!reply)
        return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem;
         xcb_res_client_id_value_next(&it)) {
        // The length is checked before the first value is read, since an entry may carry no value
        // at all.
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
            xcb_res_client_id_value_value_length(it.data) >= 1) {
            return xcb_res_client_id_value_value(it.data)[0];
        }
    }
    return std::nullopt;
}

// Walks the window's list in its own order of preference: an unknown type followed by DIALOG gives
// dialog, a list of unknown types alone gives other, and no list at all gives normal.
X11WindowType typeOf(X11Connection& x, const std::vector<std::uint32_t>& types) {
    auto& e = x.ewmh();
    // The first type the window names that we know wins, as the window manager reads it.
    for (std::uint32_t t : types) {
        if (t == e._NET_WM_WINDOW_TYPE_NORMAL)
            return X11WindowType::normal;
        if (t == e._NET_WM_WINDOW_TYPE_DIALOG)
            return X11WindowType::dialog;
        if (t == e._NET_WM_WINDOW_TYPE_UTILITY)
            return X11WindowType::utility;
        if (t == e._NET_WM_WINDOW_TYPE_TOOLBAR)
            return X11WindowType::toolbar;
        if (t == e._NET_WM_WINDOW_TYPE_MENU)
            return X11WindowType::menu;
        if (t == e._NET_WM_WINDOW_TYPE_SPLASH)
            return X11WindowType::splash;
        if (t == e._NET_WM_WINDOW_TYPE_DOCK)
            return X11WindowType::dock;
        if (t == e._NET_WM_WINDOW_TYPE_DESKTOP)
            return X11WindowType::desktop;
        if (t == e._NET_WM_WINDOW_TYPE_NOTIFICATION)
            return X11WindowType::notification;
    }
    return types.empty() ? X11WindowType::normal : X11WindowType::other;
}

// Flags are only ever added, so the order of the atoms, duplicates and atoms not known here make
// no difference.
X11WindowState stateOf(X11Connection& x, const std::vector<std::uint32_t>& atoms) {
    auto& e = x.ewmh();
    X11WindowState s;
    for (std::uint32_t a : atoms) {
        s.hidden |= a == e._NET_WM_STATE_HIDDEN;
        s.fullscreen |= a == e._NET_WM_STATE_FULLSCREEN;
        s.maximizedVertically |= a == e._NET_WM_STATE_MAXIMIZED_VERT;
        s.maximizedHorizontally |= a == e._NET_WM_STATE_MAXIMIZED_HORZ;
        s.above |= a == e._NET_WM_STATE_ABOVE;
        s.below |= a == e._NET_WM_STATE_BELOW;
        s.sticky |= a == e._NET_WM_STATE_STICKY;
        s.modal |= a == e._NET_WM_STATE_MODAL;
        s.skipTaskbar |= a == e._NET_WM_STATE_SKIP_TASKBAR;
    }
    return s;
}

// Decodes the property as 32-bit words: flags in word 0, then width and height pairs at 5, 7, 9
// and 15. A pair counts only if its flag is set, so flags of 48 (16 + 32) give a minimum and a
// maximum and leave the other two empty. Fewer than 11 words cannot hold the first three pairs,
// and then no hint is taken.
X11SizeHints hintsOf(const std::vector<std::uint32_t>& v) {
    constexpr std::uint32_t minimumSize = 16, maximumSize = 32, resizeIncrement = 64, baseSize = 256;
    X11SizeHints h;
    if (v.size() < 11)
        return h;
    auto size = [&](std::size_t i) {
        // The words are signed in the protocol. Going through int32 first makes 0xFFFFFFFF read as
        // -1, which frameConstraints() can refuse, rather than as a size of about four billion.
        return Size{static_cast<double>(static_cast<std::int32_t>(v[i])),
                    static_cast<double>(static_cast<std::int32_t>(v[i + 1]))};
    };
    if (v[0] & minimumSize)
        h.minimum = size(5);
    if (v[0] & maximumSize)
        h.maximum = size(7);
    if (v[0] & resizeIncrement)
        h.increment = size(9);
    // Clients older than the base size write a shorter property.
    if ((v[0] & baseSize) && v.size() >= 17)
        h.base = size(15);
    return h;
}

// `unclaimed` is set when the server could not name the owner and the client's claim must be read.
std::optional<X11WindowInfo> collect(X11Connection& x, xcb_window_t w, unsigned fields, const Cookies& k,
                                     bool& unclaimed) {
    // Blocks on replies, so it belongs after the requests of the whole batch are sent. The bits
    // must be the ones `k` was made with.
    xcb_connection_t* c = x.xcb();
    auto& e = x.ewmh();
    X11WindowInfo info;
    info.window = w;
    bool gone = false;
    // Every reply is collected even after the window turned out gone, so none is left behind.
    if (fields & X11Fields::geometry) {
        xcb_generic_error_t* error = nullptr;
        XReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, k.geometry, &error));
        std::free(error);
        // Cleared so that the second free cannot meet the pointer just freed.
        error = nullptr;
        XReply<xcb_translate_coordinates_reply_t> at(
            xcb_translate_coordinates_reply(c, k.translation, &error));
        std::free(error);
        auto extents = propertyReply(c, k.extents, &gone);
        // The size comes from one reply and the position from the other, so the rectangle needs
        // both.
        if (!geometry || !at)
            gone = true;
        else
            info.client = Rect(at->dst_x, at->dst_y, geometry->width, geometry->height);
        info.extents = frameExtentsFrom(cardinals(extents.get()), x.screenSize()).value_or(FrameExtents{});
    }
    std::optional<std::uint32_t> fromResources;
    if ((fields & X11Fields::identity) && x.hasResources()) {
        fromResources = pidFromResources(c, k.clientIDs);
        // A number from the server settles the matter even when ownerPID() refuses it: a 0 leaves
        // the pid empty and does not set `unclaimed`.
        if (fromResources)
            info.pid = ownerPID(fromResources, std::nullopt, std::nullopt, x.hostName());
        else
            unclaimed = true;
    }
    if ((fields & claimedOwner) || ((fields & X11Fields::identity) && !x.hasResources())) {
        auto wmPID = propertyReply(c, k.wmPID, &gone);
        auto machine = bytes(propertyReply(c, k.clientMachine, &gone).get());
        info.pid = ownerPID(std::nullopt, firstCardinal(wmPID.get()), machine, x.hostName());
    }
    if (fields & X11Fields::naming) {
        if (auto cls = bytes(propertyReply(c, k.wmClass, &gone).get())) {
            // "instance\0class\0"
            const auto split = cls->find('\0');
            // For "term\0Term\0" the split is at 4, the rest is "Term\0" and the class name
            // becomes "Term". Without a NUL there is no class part, and the name is left as it
            // was.
            if (split != std::string::npos) {
                std::string rest = cls->substr(split + 1);
                info.className = validUTF8(rest.substr(0, rest.find('\0')), false);
            }
        }
        if (auto role = bytes(propertyReply(c, k.role, &gone).get()))
            info.role = validUTF8(*role, false);
    }
    if (fields & X11Fields::title) {
        // Both names are collected before one is chosen, since both were requested. The EWMH name
        // wins; the older one is used only when that yields nothing.
        auto netName = propertyReply(c, k.netName, &gone);
        auto name = propertyReply(c, k.name, &gone);
        if (auto utf8 = bytes(netName.get())) {
            info.title = validUTF8(*utf8, cut(netName.get()));
        } else if (auto plain = bytes(name.get())) {
            info.title = name->type == x.atoms().utf8String ? validUTF8(*plain, cut(name.get()))
                                                            : latin1ToUTF8(*plain);
        }
    }
    if (fields & X11Fields::status) {
        info.state = stateOf(x, cardinals(propertyReply(c, k.state, &gone).get()));
        info.type = typeOf(x, cardinals(propertyReply(c, k.type, &gone).get()));
        info.desktop = firstCardinal(propertyReply(c, k.desktop, &gone).get());
        // The full 32-bit range maps to 0 through 1: 0xFFFFFFFF gives 1.0 and 0x7FFFFFFF about
        // 0.5. Without the property the default opacity stands.
        if (auto o = firstCardinal(propertyReply(c, k.opacity, &gone).get()))
            info.opacity = static_cast<double>(*o) / 0xFFFFFFFFu;
    }
    if (fields & (X11Fields::status | X11Fields::topLevel)) {
        xcb_generic_error_t* error = nullptr;
        XReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, k.attributes, &error));
        std::free(error);
        if (!attributes)
            gone = true;
        else {
            // Viewable is stricter than mapped: a mapped window inside an unmapped parent does not
            // count.
            info.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            info.overrideRedirect = attributes->override_redirect != 0;
        }
    }
    if (fields & X11Fields::abilities) {
        info.transientFor = firstCardinal(propertyReply(c, k.transientFor, &gone).get()).value_or(XCB_NONE);
        auto actions = propertyReply(c, k.actions, &gone);
        // A reply of type None means the property does not exist, which must stay distinct from an
        // existing list without these actions: the first leaves `allowedActions` empty, the second
        // sets both abilities to false.
        if (actions && actions->type != XCB_NONE) {
            auto v = cardinals(actions.get());
            info.allowedActions =
                X11AllowedActions{std::find(v.begin(), v.end(), e._NET_WM_ACTION_MOVE) != v.end(),
                                  std::find(v.begin(), v.end(), e._NET_WM_ACTION_RESIZE) != v.end()};
        }
        info.sizeHints = hintsOf(cardinals(propertyReply(c, k.hints, &gone).get()));
    }
    if (fields & X11Fields::topLevel) {
        auto wmState = propertyReply(c, k.wmState, &gone);
        // Only the presence of the property counts here; its value is not looked at.
        info.hasWMState = wmState && wmState->type != XCB_NONE;
    }
    // One failure discards what was read so far, so callers never see a half-filled window.
    if (gone)
        return std::nullopt;
    return info;
}

} // namespace

// Turns the client's limits into limits of the whole frame. With extents of 4 left, 4 right, 24
// top and 4 bottom, a client minimum of 200 × 100 becomes 208 × 128.
std::optional<AXSizeConstraints> frameConstraints(const X11SizeHints& hints, const FrameExtents& extents) {
    const Size decoration{extents.left + extents.right, extents.top + extents.bottom};
    // A bound of 0 × 0, or with a negative side, is no bound.
    auto outer = [&](const std::optional<Size>& client) -> std::optional<Size> {
        if (!client || client->width < 0 || client->height < 0 || (client->width == 0 && client->height == 0))
            return std::nullopt;
        return Size{client->width + decoration.width, client->height + decoration.height};
    };
    AXSizeConstraints constraints;
    // Without a minimum the manager keeps the client at least at its base size.
    constraints.minimum = outer(hints.minimum ? hints.minimum : hints.base);
    // Stricter than `outer`: a maximum with one side at 0, such as 0 × 600, is dropped whole,
    // whereas a minimum of that shape is kept.
    if (hints.maximum && hints.maximum->width > 0 && hints.maximum->height > 0)
        constraints.maximum = outer(hints.maximum);
    // An increment is a step and not an extent, so the decoration is not added to it. Negative
    // steps become 0.
    if (hints.increment)
        constraints.increment =
            Size{std::max(0.0, hints.increment->width), std::max(0.0, hints.increment->height)};
    // Hints that limit nothing give no constraints at all, so callers need not compare against an
    // empty value.
    if (constraints == AXSizeConstraints{})
        return std::nullopt;
    return constraints;
}

ResizeAbility resizeAbility(const X11WindowInfo& info) {
    // The size is fixed when both bounds exist and agree, as with 400 × 300 for each. Client sizes
    // are compared, so the decoration plays no part.
    const X11SizeHints& h = info.sizeHints;
    // A manager that publishes no allowed actions allows them all.
    return ResizeAbility{.managerAllows = !info.allowedActions || info.allowedActions->resize,
                         .releasedOnPlacing = info.state.maximized() && !info.state.fullscreen,
                         .fixedSize = h.minimum && h.maximum && *h.minimum == *h.maximum};
}

std::optional<std::int32_t> ownerPID(std::optional<std::uint32_t> fromServer,
                                     std::optional<std::uint32_t> claimed,
                                     const std::optional<std::string>& clientMachine,
                                     const std::string& hostName) {
    // 0 names no process, and a value above 0x7FFFFFFF would turn negative in the signed result.
    auto usable = [](std::uint32_t pid) -> std::optional<std::int32_t> {
        if (pid == 0 || pid > 0x7FFFFFFF)
            return std::nullopt;
        return static_cast<std::int32_t>(pid);
    };
    // The server's answer comes from the socket peer; the property is whatever the client wrote.
    if (fromServer)
        return usable(*fromServer);
    // A claim counts only together with the host it was made on, because a pid from another
    // machine could match an unrelated local process.
    if (!claimed || !clientMachine || hostName.empty())
        return std::nullopt;
    // Some clients count the terminating NUL into the property.
    std::string_view machine = *clientMachine;
    // "desk\0" is trimmed to "desk" and then matches the host name "desk". The comparison is
    // otherwise exact, so "desk.lan" does not match.
    while (!machine.empty() && machine.back() == '\0')
        machine.remove_suffix(1);
    if (machine != hostName)
        return std::nullopt;
    return usable(*claimed);
}

std::vector<std::optional<X11WindowInfo>>
readWindows(X11Connection& connection, const std::vector<xcb_window_t>& windows, unsigned fields) {
    // Gives each window the same fields and leaves the work to the overload below.
    std::vector<X11WindowRead> reads;
    reads.reserve(windows.size());
    for (xcb_window_t w : windows)
        reads.push_back(X11WindowRead{w, fields});
    return readWindows(connection, reads);
}

std::vector<std::optional<X11WindowInfo>> readWindows(X11Connection& connection,
                                                      const std::vector<X11WindowRead>& reads) {
    // Result `i` belongs to read `i` throughout, and a window listed twice is simply read twice.
    // This loop must finish before the first collect(), or each window would cost its own round
    // trip.
    std::vector<Cookies> cookies;
    cookies.reserve(reads.size());
    for (const X11WindowRead& r : reads)
        cookies.push_back(request(connection, r.window, r.fields));
    std::vector<std::optional<X11WindowInfo>> out;
    out.reserve(reads.size());
    std::vector<std::size_t> unclaimed;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        bool claimNeeded = false;
        out.push_back(collect(connection, reads[i].window, reads[i].fields, cookies[i], claimNeeded));
        // A window already gone is not asked again, which also guarantees that `out[i]` holds a
        // value in the second pass.
        if (claimNeeded && out.back())
            unclaimed.push_back(i);
    }
    // Only clients the server cannot name (remote ones) cost a second round trip.
    std::vector<Cookies> claims;
    claims.reserve(unclaimed.size());
    for (std::size_t i : unclaimed)
        claims.push_back(request(connection, reads[i].window, claimedOwner));
    for (std::size_t n = 0; n < unclaimed.size(); ++n) {
        // A claim read does not ask for the identity, so it cannot call for yet another pass.
        bool ignored = false;
        const std::size_t i = unclaimed[n];
        auto claim = collect(connection, reads[i].window, claimedOwner, claims[n], ignored);
        // Only the pid is taken over, as the rest of `claim` was never requested. If the window
        // vanished between the two passes, its earlier result is dropped too.
        if (claim)
            out[i]->pid = claim->pid;
        else
            out[i].reset();
    }
    return out;
}

std::optional<X11WindowInfo> readWindow(X11Connection& connection, xcb_window_t window, unsigned fields) {
    // One window in gives exactly one entry out, so there is a front even when the window is gone.
    return readWindows(connection, {window}, fields).front();
}

} // namespace quillmar
