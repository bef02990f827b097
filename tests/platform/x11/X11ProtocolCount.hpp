#pragma once

// Counts what one connection costs, seen on the connection itself: requests sent, and round trips,
// the waits for a reply whose request went out after the previous wait began (replies to requests
// sent before a wait arrive with that wait's answer). It stands between the program and libxcb, so it
// counts whatever code makes the requests; the executable must export its symbols (ENABLE_EXPORTS).
// Standing there, it can also make the server take other clients' requests in the middle of a batch.

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <chrono>
#include <cstdint>

namespace quillmar::x11test {

struct ProtocolCount {
    std::uint64_t requests = 0;
    std::uint64_t roundTrips = 0;
};

// Starts counting on `connection` from zero.
void countProtocol(xcb_connection_t* connection);
ProtocolCount protocolCount(xcb_connection_t* connection);

// Once, right after any connection sends a request of `extension` numbered `minor` (in the extension;
// for a core request, no extension and its major number) whose first field is `window` (any with
// XCB_NONE), as in most requests about a window: sends what that connection has queued and waits
// `pause`, so that the server handles what other clients ask meanwhile, unless the connection holds the
// server.
void pauseAfterWindowRequest(xcb_extension_t* extension, std::uint8_t minor, xcb_window_t window,
                             std::chrono::milliseconds pause);

} // namespace quillmar::x11test
