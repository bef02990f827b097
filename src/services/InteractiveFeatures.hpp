#pragma once

// Makes the drag-to-snap monitor, the stack hover monitor and the window switcher for a coordinator.
// The coordinator makes the drag monitor at start and the other two on first use, and keeps each;
// they hold the coordinator weakly, which in C++ means: they are destroyed before it and check its
// lifetime in their own callbacks and tasks.

#include "services/DragMonitor.hpp"
#include "services/StackHoverMonitor.hpp"
#include "services/WindowSwitcher.hpp"

#include <memory>

namespace quillmar {

class DragSnapPort;
class StackHoverPort;
class SwitcherPort;

class InteractiveFeatures {
public:
    virtual ~InteractiveFeatures() = default;

    virtual std::unique_ptr<DragMonitor> makeDragMonitor(DragSnapPort& coordinator) = 0;
    virtual std::unique_ptr<StackHoverMonitor> makeStackHoverMonitor(StackHoverPort& coordinator) = 0;
    virtual std::unique_ptr<WindowSwitcher> makeWindowSwitcher(SwitcherPort& coordinator) = 0;
};

} // namespace quillmar
