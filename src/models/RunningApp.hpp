#pragma once

// One running application as the accessibility service receives it.

#include <cstdint>
#include <string>

namespace quillmar {

struct RunningApp {
    std::int32_t pid = 0;
    // The localized name, or the bundle identifier when the application has no name.
    std::string name;
    std::string bundle;
    // No window of a hidden application is listed.
    bool hidden = false;

    friend bool operator==(const RunningApp&, const RunningApp&) = default;
};

} // namespace quillmar
