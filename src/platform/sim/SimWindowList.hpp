#pragma once

// The simulated window server's list, derived from the simulated desktop's windows: in front-to-back
// order within each layer (higher layers in front), on screen when neither minimized, hidden with their
// application nor on another workspace than the desktop's current one, with other processes' titles withheld
// unless the screen-recording permission is granted. Malformed raw entries can be added for the parsing
// paths.

#include "platform/WindowList.hpp"
#include "platform/sim/SimDesktop.hpp"

#include <cstddef>
#include <vector>

namespace quillmar {

class SimWindowList final : public WindowList {
public:
    explicit SimWindowList(SimDesktop& desktop) : desktop_(desktop) {}

    std::optional<std::vector<WindowListEntry>> copyWindowInfo(std::uint32_t options) override;

    // The window number the list gives a simulated window.
    static std::uint32_t windowNumber(AXElement window) { return static_cast<std::uint32_t>(window.token()); }

    void setScreenRecordingGranted(bool granted) { screenRecording_ = granted; }
    // The window server gives no answer at all.
    void setUnavailable(bool unavailable) { unavailable_ = unavailable; }
    // A raw entry listed at that place among the derived ones (past the end: last), in every list.
    void inject(WindowListEntry entry, std::size_t position = 0);

    std::size_t queries() const { return queries_; }

private:
    std::optional<WindowListEntry> entry(AXElement window, bool onScreenOnly);

    SimDesktop& desktop_;
    bool screenRecording_ = true;
    bool unavailable_ = false;
    std::vector<std::pair<std::size_t, WindowListEntry>> injected_;
    std::size_t queries_ = 0;
};

} // namespace quillmar
