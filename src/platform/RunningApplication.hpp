#pragma once

// One running application as the platform's workspace reports it; every field the platform may
// leave out is optional.

#include <cstdint>
#include <optional>
#include <string>

namespace quillmar {

enum class ActivationPolicy { regular, accessory, prohibited };

struct RunningApplication {
    std::int32_t pid = 0;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    bool hidden = false;
    bool terminated = false;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

} // namespace quillmar
