#pragma once

// What travels on the instance socket: a later start sends one line, the running instance answers
// "ok" and closes. Older and newer builds speak it alike, so they still find each other. Test sessions
// may also ask "idle": answered "ok" once the program has nothing left to do; an instance that does not
// take that question (an older build, or one outside a test session) closes without an answer.

#include <cstddef>
#include <string_view>

namespace quillmar::instanceProtocol {

inline constexpr std::string_view reopenRequest = "reopen\n";
inline constexpr std::string_view idleRequest = "idle\n";
inline constexpr std::string_view acknowledgement = "ok\n";
// No request is longer: a peer that sends more without ending its line is not a Quillmar.
inline constexpr std::size_t longestRequest = reopenRequest.size();

enum class Received {
    incomplete, // may still become a request
    reopen,     // a whole reopen request
    idle,       // a whole idle question
    invalid,    // a line that is no request, or too many bytes for one
};

// What the bytes received so far on one connection amount to.
inline Received classify(std::string_view received) {
    const std::size_t end = received.find('\n');
    if (end != std::string_view::npos) {
        const std::string_view line = received.substr(0, end + 1);
        if (line == reopenRequest)
            return Received::reopen;
        return line == idleRequest ? Received::idle : Received::invalid;
    }
    return received.size() < longestRequest ? Received::incomplete : Received::invalid;
}

} // namespace quillmar::instanceProtocol
