#pragma once

// Counts what one connection costs, seen on the connection itself: requests sent, and round trips,
// the waits for a reply whose request went out after the previous wait began (replies to requests
// sent before a wait arrive with that wait's answer). It stands between the program and libxcb, so it
// counts whatever code makes the requests; the executable must export its symbols (ENABLE_EXPORTS).

#include <xcb/xcb.h>

#include <cstdint>

namespace quillmar::x11test {

struct ProtocolCount {
    std::uint64_t requests = 0;
    std::uint64_t roundTrips = 0;
};

// Starts counting on `connection` from zero.
void countProtocol(xcb_connection_t* connection);
ProtocolCount protocolCount(xcb_connection_t* connection);

} // namespace quillmar::x11test
