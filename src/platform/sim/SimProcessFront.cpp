/*
 * Records each call, then answers from scripted state: the process table for lookups, a settable
 * status for front and post calls. Refused calls are recorded too, and availability changes only
 * what resolveEntryPoints answers.
 */
#include "platform/sim/SimProcessFront.hpp"

namespace quillmar {

bool SimProcessFront::resolveEntryPoints() {
    ++resolveCalls;
    return available_;
}

ProcessLookup SimProcessFront::processForPID(std::int32_t pid) {
    lookups.push_back(pid);
    const auto found = processes_.find(pid);
    if (found == processes_.end())
        return {procNotFound, {}};
    return {0, found->second};
}

std::int32_t SimProcessFront::setFrontProcessWithOptions(const ProcessSerialNumber& psn,
                                                         std::uint32_t windowID, std::uint32_t options) {
    frontCalls.push_back({psn, windowID, options});
    return frontStatus_;
}

std::int32_t SimProcessFront::postEventRecordTo(const ProcessSerialNumber& psn, const EventRecord& record) {
    posts.push_back({psn, record});
    return postStatus_;
}

ProcessSerialNumber SimProcessFront::addProcess(std::int32_t pid) {
    const ProcessSerialNumber psn{0, nextLow_++};
    // Adding a pid again replaces its serial number with a new one.
    processes_[pid] = psn;
    return psn;
}

} // namespace quillmar
