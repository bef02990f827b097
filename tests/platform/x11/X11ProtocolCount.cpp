/*
 * Defines functions under libxcb's own names, so that calls meet them first, and forwards each
 * call to the next definition that dlsym finds. On the way it updates tallies in a map that holds
 * only the connections registered with countProtocol; others pass through uncounted. A single
 * armed pause serves all connections, and the first matching request takes it. One mutex guards
 * both map and pause, and is released before libxcb is called or the thread sleeps.
 */
#include "X11ProtocolCount.hpp"

#include <dlfcn.h>
#include <xcb/xcbext.h>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace quillmar::x11test {

namespace {

struct Counted {
    ProtocolCount count;
    unsigned int lastSent = 0;
    // The last request sent when the latest counted wait began. With 1 to 5 sent, a wait for 3
    // counts one round trip and sets this to 5, so a wait for 5 is free and one for 6 counts
    // again.
    unsigned int answeredUpTo = 0;
};

std::mutex& lock() {
    static std::mutex m;
    return m;
}

std::map<xcb_connection_t*, Counted>& counted() {
    static std::map<xcb_connection_t*, Counted> c;
    return c;
}

void sent(xcb_connection_t* c, unsigned int sequence) {
    std::lock_guard guard(lock());
    auto it = counted().find(c);
    if (it == counted().end())
        return;
    ++it->second.count.requests;
    it->second.lastSent = sequence;
}

void waiting(xcb_connection_t* c, unsigned int sequence) {
    std::lock_guard guard(lock());
    auto it = counted().find(c);
    if (it == counted().end())
        return;
    // Sequence numbers only grow here; a test never sends 2^32 requests.
    if (sequence > it->second.answeredUpTo) {
        ++it->second.count.roundTrips;
        it->second.answeredUpTo = it->second.lastSent;
    }
}

struct Pause {
    xcb_extension_t* extension;
    std::uint8_t minor;
    xcb_window_t window;
    std::chrono::milliseconds length;
};

std::optional<Pause>& pausing() {
    static std::optional<Pause> p;
    return p;
}

// Takes the pause armed for this request, if any: `body` is the request as sent, its header first.
std::optional<Pause> pauseFor(const xcb_protocol_request_t* request, const iovec* body) {
    std::lock_guard guard(lock());
    std::optional<Pause>& armed = pausing();
    // A core request has a null extension and its major number as opcode. Eight bytes are the
    // header plus the window read below.
    if (!armed || request->ext != armed->extension || request->opcode != armed->minor || body->iov_len < 8)
        return std::nullopt;
    xcb_window_t window = XCB_NONE;
    std::memcpy(&window, static_cast<const char*>(body->iov_base) + 4, sizeof window);
    if (armed->window != XCB_NONE && window != armed->window)
        return std::nullopt;
    // Disarms as it returns, so later matches go straight through.
    return std::exchange(armed, std::nullopt);
}

template <typename F>
F real(const char* name) {
    // RTLD_NEXT skips this program's own definition, which would otherwise call itself without
    // end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

void countProtocol(xcb_connection_t* connection) {
    std::lock_guard guard(lock());
    counted()[connection] = Counted{};
}

ProtocolCount protocolCount(xcb_connection_t* connection) {
    std::lock_guard guard(lock());
    auto it = counted().find(connection);
    // A connection that was never registered reads as zeros.
    return it == counted().end() ? ProtocolCount{} : it->second.count;
}

void pauseAfterWindowRequest(xcb_extension_t* extension, std::uint8_t minor, xcb_window_t window,
                             std::chrono::milliseconds pause) {
    std::lock_guard guard(lock());
    pausing() = Pause{extension, minor, window, pause};
}

} // namespace quillmar::x11test

using namespace quillmar::x11test;

// libxcb and its extension libraries send every request through this function and wait for every reply
// through the next one.
extern "C" unsigned int xcb_send_request(xcb_connection_t* c, int flags, struct iovec* vector,
                                         const xcb_protocol_request_t* request) {
    using Send = unsigned int (*)(xcb_connection_t*, int, struct iovec*, const xcb_protocol_request_t*);
    static const Send next = real<Send>("xcb_send_request");
    const std::optional<Pause> pause = pauseFor(request, vector);
    const unsigned int sequence = next(c, flags, vector, request);
    sent(c, sequence);
    if (pause) {
        // Without the flush the request could sit in the client's buffer for the whole sleep, and
        // the server would handle the others' requests before it instead of after.
        xcb_flush(c);
        std::this_thread::sleep_for(pause->length);
    }
    return sequence;
}

extern "C" void* xcb_wait_for_reply(xcb_connection_t* c, unsigned int request, xcb_generic_error_t** e) {
    using Wait = void* (*)(xcb_connection_t*, unsigned int, xcb_generic_error_t**);
    static const Wait next = real<Wait>("xcb_wait_for_reply");
    waiting(c, request);
    return next(c, request, e);
}

extern "C" xcb_generic_error_t* xcb_request_check(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    using Check = xcb_generic_error_t* (*)(xcb_connection_t*, xcb_void_cookie_t);
    static const Check next = real<Check>("xcb_request_check");
    // A check on a request without a reply also waits for the server, so it counts by the same
    // rule.
    waiting(c, cookie.sequence);
    return next(c, cookie);
}
