#pragma once

// One connection to the X server with the atoms and extensions the backend uses. The backend keeps
// two: one for requests and reads, one whose events are read on the main loop, so replies never wait
// behind a queue of notifications.

#include "models/Rect.hpp"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <memory>
#include <string>

namespace quillmar {

// Atoms that xcb-ewmh does not intern.
struct X11Atoms {
    xcb_atom_t wmState = XCB_NONE;
    xcb_atom_t wmChangeState = XCB_NONE;
    xcb_atom_t wmWindowRole = XCB_NONE;
    xcb_atom_t utf8String = XCB_NONE;
    xcb_atom_t edid = XCB_NONE;
    xcb_atom_t windowOpacity = XCB_NONE;
    // A property on our own window, appended to with no data to learn the server's time.
    xcb_atom_t timestamp = XCB_NONE;
};

class X11Connection {
public:
    // None with a reason when the display cannot be opened or lacks what the backend needs.
    // `display` null means $DISPLAY.
    static std::unique_ptr<X11Connection> open(const char* display, std::string& error);
    ~X11Connection();

    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* xcb() const { return connection_; }
    xcb_ewmh_connection_t& ewmh() { return ewmh_; }
    const X11Atoms& atoms() const { return atoms_; }
    int screenNumber() const { return screenNumber_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }
    // The screen's size when the connection was made: the bound for sizes other clients publish.
    Size screenSize() const;
    // This machine's name, for telling local clients from remote ones.
    const std::string& hostName() const { return hostName_; }

    bool hasRandR() const { return randrFirstEvent_ >= 0; }
    // The code of the first RandR event, to recognise them; meaningful when hasRandR().
    int randrFirstEvent() const { return randrFirstEvent_; }
    bool hasResources() const { return hasResources_; }

    // True once the server closed the connection or a protocol error broke it.
    bool broken() const { return xcb_connection_has_error(connection_) != 0; }
    void flush() { xcb_flush(connection_); }

    // An unmapped window of our own, for timestamps and as the owner of our selections.
    xcb_window_t ownWindow();

private:
    X11Connection() = default;

    xcb_connection_t* connection_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    X11Atoms atoms_;
    int screenNumber_ = 0;
    xcb_screen_t* screen_ = nullptr;
    int randrFirstEvent_ = -1;
    bool hasResources_ = false;
    xcb_window_t ownWindow_ = XCB_NONE;
    std::string hostName_;
};

} // namespace quillmar
