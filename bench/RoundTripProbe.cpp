// Another client of the X server, as a video player or an editor being typed into is: it asks the server
// a question (GetInputFocus) and waits for the answer, over and over, and notes its longest wait. Each
// line on its standard input is answered at once with the longest wait since the line before, in
// milliseconds, a wait still going on included, even while the server keeps it waiting. For
// scripts/measure-switcher-stalls.

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// What the asking loop and the answering reader share.
struct Waits {
    std::mutex lock;
    // Since the last line.
    Clock::time_point since = Clock::now();
    Clock::duration longest{};
    // The question out now, asked then.
    Clock::time_point asked = Clock::now();

    void answered(Clock::time_point now) {
        std::lock_guard guard(lock);
        longest = std::max(longest, now - std::max(asked, since));
    }
    void asking(Clock::time_point now) {
        std::lock_guard guard(lock);
        asked = now;
    }
    // The longest wait since the last call, the one going on included; starts again.
    double takeLongestMs() {
        std::lock_guard guard(lock);
        const Clock::time_point now = Clock::now();
        const Clock::duration result = std::max(longest, now - std::max(asked, since));
        since = now;
        longest = {};
        return std::chrono::duration<double, std::milli>(result).count();
    }
};

} // namespace

int main() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "round-trip-probe: no X server\n");
        return 1;
    }
    Waits waits;
    // The answers come from a thread of their own, so a server that holds the asking loop is measured.
    std::thread reader([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
            std::printf("%.1f\n", waits.takeLongestMs());
            std::fflush(stdout);
        }
        std::_Exit(0);
    });
    reader.detach();
    for (;;) {
        waits.asking(Clock::now());
        xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        if (!reply)
            return 1;
        std::free(reply);
        waits.answered(Clock::now());
    }
}
