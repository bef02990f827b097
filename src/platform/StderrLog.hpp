#pragma once

// The diagnostic log on standard error, one line per message: "category: text". Debug lines are
// left out unless asked for, so a normal run stays quiet.

#include "platform/Log.hpp"

#include <cstdio>

namespace quillmar {

class StderrLog final : public Log {
public:
    explicit StderrLog(bool includeDebug = false, std::FILE* out = stderr)
        : debug_(includeDebug), out_(out) {}

    void write(std::string_view category, LogLevel level, std::string_view message) override;

private:
    bool debug_;
    std::FILE* out_;
};

} // namespace quillmar
