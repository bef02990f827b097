#pragma once

// Every port a coordinator offers: the views' port, which holds the published state, and the ports of
// drag-to-snap, stack hovering and the switcher, whose reads of that state are answered here once. The
// coordinator and its test double derive from it and implement the commands.

#include "app/CoordinatorViewPort.hpp"
#include "services/DragSnapPort.hpp"
#include "services/StackHoverPort.hpp"
#include "services/SwitcherPort.hpp"

namespace quillmar {

class CoordinatorPorts : public CoordinatorViewPort,
                         public DragSnapPort,
                         public StackHoverPort,
                         public SwitcherPort {
public:
    const Preferences& preferences() const final { return CoordinatorViewPort::preferences(); }
    const std::vector<ManagedWindow>& currentWindows() const final { return windows.get(); }
    const std::vector<DisplayInfo>& currentDisplays() const final { return displays.get(); }
    const std::optional<ManagedWindow>& focusedWindow() const final { return focused.get(); }
    bool isBusy() const final { return busy.get(); }
    bool isTrusted() const final { return trusted.get(); }
};

} // namespace quillmar
