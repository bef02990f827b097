#pragma once

// Makes one particular window of another process its key window, also a window on another
// workspace that only the window server lists: brings the owning process to the front with that
// window, then posts two event records to it. Windows are named by their window-server numbers.

#include "platform/ProcessFront.hpp"

#include <cstdint>
#include <mutex>

namespace quillmar {

class WindowFocus {
public:
    explicit WindowFocus(ProcessFront& processFront);

    // Whether the platform offers the calls this needs; looked up once, on first use of either member.
    bool isAvailable();
    // True when the process was found and brought to the front with that window, whatever the posted
    // records answer; false before anything is posted otherwise.
    bool focus(std::int32_t pid, std::uint32_t windowID);

    // The record posted to the process; `kind` is 1 for the first post and 2 for the second.
    static EventRecord eventRecord(std::uint32_t windowID, std::uint8_t kind);

private:
    ProcessFront& processFront_;
    std::once_flag resolution_;
    bool available_ = false;
};

} // namespace quillmar
