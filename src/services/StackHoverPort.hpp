#pragma once

// What stack hovering reads and calls of the coordinator.

#include "models/RunningApp.hpp"
#include "platform/RunningApplication.hpp"
#include "services/PlacingFeaturePort.hpp"

#include <optional>

namespace quillmar {

class StackHoverPort : public PlacingFeaturePort {
public:
    // Accessibility trust as last read.
    virtual bool isTrusted() const = 0;
    // This program's own process, a terminated one and one without a bundle identifier give none.
    virtual std::optional<RunningApp> identify(const RunningApplication& application) const = 0;

protected:
    ~StackHoverPort() = default;
};

} // namespace quillmar
