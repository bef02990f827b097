#include "platform/StderrLog.hpp"

#include <string>

namespace quillmar {

namespace {

// A line break inside a message would let one message pass for two.
std::string oneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    return line;
}

} // namespace

void StderrLog::write(std::string_view category, LogLevel level, std::string_view message) {
    if (level == LogLevel::debug && !debug_)
        return;
    // One call per line, so lines from several writers never interleave mid-line.
    const std::string line = oneLine(category) + ": " + oneLine(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}

} // namespace quillmar
