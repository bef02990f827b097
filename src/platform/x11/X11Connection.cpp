/*
 * Opens a connection to the X server and gathers what later calls need from it: the screen, the
 * atoms, the extension versions and the host name. Opening sends its requests in one batch and
 * then collects the replies in a second stage, so each cookie has to stay paired with its reply. A
 * half-opened object is simply dropped on failure, and the destructor releases whatever had been
 * set up by then. The helper window is left until something first asks for it.
 */
#include "platform/x11/X11Connection.hpp"

#include <xcb/randr.h>
#include <xcb/res.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace quillmar {

namespace {

xcb_intern_atom_cookie_t intern(xcb_connection_t* connection, const char* name) {
    // The 0 asks the server to create the atom when no client has used the name yet.
    return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
}

xcb_atom_t internReply(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, &error);
    // A failed request leaves the atom at XCB_NONE; freeing the null one of the two pointers is
    // harmless.
    xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    std::free(error);
    return atom;
}

} // namespace

std::unique_ptr<X11Connection> X11Connection::open(const char* display, std::string& error) {
    std::unique_ptr<X11Connection> self(new X11Connection());
    self->connection_ = xcb_connect(display, &self->screenNumber_);
    // xcb_connect returns a connection object even on failure, and that too must be disconnected,
    // which the destructor does when `self` goes.
    if (xcb_connection_has_error(self->connection_)) {
        error = "Cannot open the X display.";
        return nullptr;
    }
    xcb_connection_t* c = self->connection_;

    auto roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The iterator steps once per screen number: 0 keeps the first, 1 advances once. Running out
    // leaves `rem` at 0.
    for (int i = 0; i < self->screenNumber_ && roots.rem; ++i)
        xcb_screen_next(&roots);
    if (!roots.rem) {
        error = "The X display has no such screen.";
        return nullptr;
    }
    // Points into the setup data that the connection owns, so it is valid only until the
    // disconnect.
    self->screen_ = roots.data;

    // Every request first, then every reply: opening costs one round trip, not one per atom.
    xcb_prefetch_extension_data(c, &xcb_randr_id);
    xcb_prefetch_extension_data(c, &xcb_res_id);
    xcb_intern_atom_cookie_t* ewmhCookies = xcb_ewmh_init_atoms(c, &self->ewmh_);
    // The order here must match `targets` below: the fifth name, EDID, fills the fifth target,
    // `edid`.
    const std::array<const char*, 7> names = {
        "WM_STATE", "WM_CHANGE_STATE",        "WM_WINDOW_ROLE",     "UTF8_STRING",
        "EDID",     "_NET_WM_WINDOW_OPACITY", "_QUILLMAR_TIMESTAMP"};
    std::array<xcb_intern_atom_cookie_t, 7> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = intern(c, names[i]);
    // xcb owns and caches this answer, so it is not freed, unlike the version replies.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    xcb_randr_query_version_cookie_t randrVersion{};
    if (randr && randr->present)
        randrVersion = xcb_randr_query_version(c, 1, 5);
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(c, &xcb_res_id);
    xcb_res_query_version_cookie_t resVersion{};
    if (res && res->present)
        resVersion = xcb_res_query_version(c, 1, 2);

    // A failure is acted on only at the end, after the other replies have been collected.
    self->ewmhReady_ = xcb_ewmh_init_atoms_replies(&self->ewmh_, ewmhCookies, nullptr) != 0;
    xcb_atom_t* targets[] = {&self->atoms_.wmState,      &self->atoms_.wmChangeState,
                             &self->atoms_.wmWindowRole, &self->atoms_.utf8String,
                             &self->atoms_.edid,         &self->atoms_.windowOpacity,
                             &self->atoms_.timestamp};
    for (std::size_t i = 0; i < names.size(); ++i)
        *targets[i] = internReply(c, cookies[i]);
    if (randr && randr->present) {
        // With RandR 1.4 the first event stays at -1 and hasRandR() is false.
        xcb_generic_error_t* e = nullptr;
        auto* reply = xcb_randr_query_version_reply(c, randrVersion, &e);
        // Monitors need RandR 1.5.
        if (reply && (reply->major_version > 1 || reply->minor_version >= 5))
            self->randrFirstEvent_ = randr->first_event;
        std::free(reply);
        std::free(e);
    }
    if (res && res->present) {
        xcb_generic_error_t* e = nullptr;
        auto* reply = xcb_res_query_version_reply(c, resVersion, &e);
        self->hasResources_ = reply && (reply->server_major > 1 || reply->server_minor >= 2);
        std::free(reply);
        std::free(e);
    }
    // The last byte is never handed out, so a truncated name still ends in a zero.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        self->hostName_ = host;
    if (!self->ewmhReady_) {
        error = "Cannot read the window manager's atoms.";
        return nullptr;
    }
    return self;
}

X11Connection::~X11Connection() {
    // The atoms' data is wiped only if its replies arrived, and before the connection it refers to
    // closes.
    if (ewmhReady_)
        xcb_ewmh_connection_wipe(&ewmh_);
    if (connection_)
        xcb_disconnect(connection_);
}

Size X11Connection::screenSize() const {
    return Size{static_cast<double>(screen_->width_in_pixels),
                static_cast<double>(screen_->height_in_pixels)};
}

xcb_window_t X11Connection::ownWindow() {
    if (ownWindow_ == XCB_NONE) {
        ownWindow_ = xcb_generate_id(connection_);
        // Values follow the order of the mask bits: override-redirect, which keeps window managers
        // from managing the window, then the event mask, which makes property changes on it come
        // back as events.
        const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
        // The request is only queued here; it goes out with the next flush or wait for a reply.
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, ownWindow_, root(), -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    }
    return ownWindow_;
}

} // namespace quillmar
