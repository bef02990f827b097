#pragma once

// Bringing another process to the front with one particular window and posting event records to it.
// The calls are kept apart so that the sequence, the record's bytes and every decision stay in
// WindowFocus; a backend only translates each call.

#include <array>
#include <cstdint>

namespace quillmar {

// The platform's handle of a running process: two words, high then low.
struct ProcessSerialNumber {
    std::uint32_t highLongOfPSN = 0;
    std::uint32_t lowLongOfPSN = 0;

    friend bool operator==(const ProcessSerialNumber&, const ProcessSerialNumber&) = default;
};

using EventRecord = std::array<std::uint8_t, 248>;

struct ProcessLookup {
    std::int32_t status = 0;
    ProcessSerialNumber psn;
};

class ProcessFront {
public:
    virtual ~ProcessFront() = default;

    // Finds the entry points the other calls need: true only when all of them exist. Called once.
    virtual bool resolveEntryPoints() = 0;

    // Status 0 and the process's serial number when the pid names a running process.
    virtual ProcessLookup processForPID(std::int32_t pid) = 0;
    // Status 0 when the process came to the front with that window.
    virtual std::int32_t setFrontProcessWithOptions(const ProcessSerialNumber& psn, std::uint32_t windowID,
                                                    std::uint32_t options) = 0;
    virtual std::int32_t postEventRecordTo(const ProcessSerialNumber& psn, const EventRecord& record) = 0;
};

} // namespace quillmar
