#pragma once

// A simulated running application and how it misbehaves.

#include "platform/AXError.hpp"
#include "platform/RunningApplication.hpp"
#include "runtime/Loop.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace quillmar {

struct SimApplication {
    std::int32_t pid = 0;
    std::optional<std::string> bundle{};
    std::optional<std::string> name{};
    bool hidden = false;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;

    // How long the application takes to answer one call; beyond the messaging timeout it answers
    // "cannot complete".
    Duration latency{};
    bool observerCreationFails = false;
    // Notifications it cannot register.
    std::set<std::string, std::less<>> unsupportedNotifications{};
    // When set, reading "AXWindows" answers this error.
    std::optional<AXError> windowsError{};
};

} // namespace quillmar
