#pragma once

// What the window switcher reads and calls of the coordinator: the windows and applications to offer,
// the shortcuts, and the activations. Main loop only; the coordinator outlives the switcher.

#include "models/ManagedWindow.hpp"
#include "models/Preferences.hpp"
#include "models/RunningApp.hpp"
#include "models/WindowID.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace quillmar {

class SwitcherPort {
public:
    virtual const Preferences& preferences() const = 0;
    // The published window list, in the stable order.
    virtual const std::vector<ManagedWindow>& currentWindows() const = 0;
    // The focused window of the remembered frontmost application.
    virtual const std::optional<ManagedWindow>& focusedWindow() const = 0;
    // The running regular applications whose pid is not in `pids`, in application order.
    virtual std::vector<RunningApp>
    applicationsWithoutWindows(const std::unordered_set<std::int32_t>& pids) = 0;
    virtual void activate(const WindowID& id) = 0;
    virtual void activateOtherSpaceWindow(std::int32_t pid, std::uint32_t windowID,
                                          const std::string& title) = 0;
    virtual void activateApplication(std::int32_t pid) = 0;

protected:
    ~SwitcherPort() = default;
};

} // namespace quillmar
