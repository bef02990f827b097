#pragma once

// What drag-to-snap reads and calls of the coordinator.

#include "models/DisplayInfo.hpp"
#include "models/ManagedWindow.hpp"
#include "models/Rect.hpp"
#include "services/PlacingFeaturePort.hpp"

#include <optional>

namespace quillmar {

class DragSnapPort : public PlacingFeaturePort {
public:
    // The focused window of the remembered frontmost application.
    virtual const std::optional<ManagedWindow>& focusedWindow() const = 0;
    // A display's usable rectangle inset by the margin, keeping at least one point.
    virtual Rect area(const DisplayInfo& display) const = 0;
    virtual void requestRefresh(bool reflow) = 0;

protected:
    ~DragSnapPort() = default;
};

} // namespace quillmar
