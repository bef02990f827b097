#include "services/WindowFocus.hpp"

namespace quillmar {

namespace {

// The options of the front call when it names one window.
constexpr std::uint32_t frontWithWindowOptions = 0x200;

} // namespace

WindowFocus::WindowFocus(ProcessFront& processFront) : processFront_(processFront) {}

bool WindowFocus::isAvailable() {
    std::call_once(resolution_, [this] { available_ = processFront_.resolveEntryPoints(); });
    return available_;
}

bool WindowFocus::focus(std::int32_t pid, std::uint32_t windowID) {
    if (!isAvailable())
        return false;
    const auto process = processFront_.processForPID(pid);
    if (process.status != 0)
        return false;
    if (processFront_.setFrontProcessWithOptions(process.psn, windowID, frontWithWindowOptions) != 0)
        return false;
    // The process is in front now: what the posts answer changes nothing.
    processFront_.postEventRecordTo(process.psn, eventRecord(windowID, 0x01));
    processFront_.postEventRecordTo(process.psn, eventRecord(windowID, 0x02));
    return true;
}

EventRecord WindowFocus::eventRecord(std::uint32_t windowID, std::uint8_t kind) {
    EventRecord record{};
    record[0x04] = 0xF8; // the record's own length
    record[0x08] = kind;
    for (std::size_t i = 0x20; i < 0x30; ++i)
        record[i] = 0xFF;
    record[0x3A] = 0x10;
    // The window number, least significant byte first.
    for (std::size_t i = 0; i < 4; ++i)
        record[0x3C + i] = static_cast<std::uint8_t>(windowID >> (8 * i));
    return record;
}

} // namespace quillmar
