#pragma once

// The platform's workspace (not a saved window arrangement): which applications run, which one is frontmost,
// and which process this one is.

#include "platform/RunningApplication.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillmar {

class SystemWorkspace {
public:
    virtual ~SystemWorkspace() = default;

    // In the workspace's own order.
    virtual std::vector<RunningApplication> runningApplications() = 0;
    virtual std::optional<std::int32_t> frontmostApplication() = 0;
    virtual std::int32_t currentProcessIdentifier() = 0;
};

} // namespace quillmar
