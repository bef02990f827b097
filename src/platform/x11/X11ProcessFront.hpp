#pragma once

// Bringing a process to the front with one window, over `_NET_ACTIVE_WINDOW`. The process serial
// number carries the pid in its low word. There are no event records to post on X: activating the
// window already gave it the keyboard focus, so posting answers success and does nothing.

#include "platform/ProcessFront.hpp"
#include "platform/x11/X11Desktop.hpp"

namespace quillmar {

class X11ProcessFront final : public ProcessFront {
public:
    // The statuses of the calls when the process or the window is not there.
    static constexpr std::int32_t processNotFound = -600;
    static constexpr std::int32_t parameterError = -50;

    explicit X11ProcessFront(X11Desktop& desktop) : desktop_(desktop) {}

    bool resolveEntryPoints() override { return true; }
    ProcessLookup processForPID(std::int32_t pid) override;
    std::int32_t setFrontProcessWithOptions(const ProcessSerialNumber& psn, std::uint32_t windowID,
                                            std::uint32_t options) override;
    std::int32_t postEventRecordTo(const ProcessSerialNumber& psn, const EventRecord& record) override;

private:
    X11Desktop& desktop_;
};

} // namespace quillmar
