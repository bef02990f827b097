#pragma once

// The diagnostic log: lines under one subsystem name, sorted by category ("Accessibility", "Focus", …).

#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

enum class LogLevel { debug, info, error };

class Log {
public:
    virtual ~Log() = default;
    virtual void write(std::string_view category, LogLevel level, std::string_view message) = 0;
};

// Keeps every line, for tests that assert what was logged.
class MemoryLog final : public Log {
public:
    struct Line {
        std::string category;
        LogLevel level;
        std::string message;
    };

    void write(std::string_view category, LogLevel level, std::string_view message) override {
        lines.push_back({std::string(category), level, std::string(message)});
    }

    std::vector<Line> lines;
};

} // namespace quillmar
