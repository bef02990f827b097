#pragma once

// Simulated application control over the simulated desktop: activating focuses the application's
// front-most window (switching the desktop's workspace to it first) and makes it frontmost;
// unhiding clears the application's hidden flag. Every call is recorded.

#include "platform/ApplicationControl.hpp"
#include "platform/sim/SimDesktop.hpp"

#include <cstdint>
#include <vector>

namespace quillmar {

class SimApplicationControl final : public ApplicationControl {
public:
    struct Activation {
        std::int32_t pid = 0;
        ActivationOptions options = ActivationOptions::none;

        friend bool operator==(const Activation&, const Activation&) = default;
    };

    explicit SimApplicationControl(SimDesktop& desktop) : desktop_(desktop) {}

    bool activate(std::int32_t pid, ActivationOptions options) override;
    bool unhide(std::int32_t pid) override;

    std::vector<Activation> activations;
    std::vector<std::int32_t> unhidden;

private:
    bool running(std::int32_t pid);

    SimDesktop& desktop_;
};

} // namespace quillmar
