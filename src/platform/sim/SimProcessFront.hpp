#pragma once

// Simulated front-process calls: entry points that can be missing, a set of known processes, a
// front call that can be refused, and a record of every call so tests can check the sequence.

#include "platform/ProcessFront.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

namespace quillmar {

class SimProcessFront final : public ProcessFront {
public:
    // The platform's status for a pid without a process.
    static constexpr std::int32_t procNotFound = -600;

    struct FrontCall {
        ProcessSerialNumber psn;
        std::uint32_t windowID = 0;
        std::uint32_t options = 0;
    };
    struct Post {
        ProcessSerialNumber psn;
        EventRecord record{};
    };

    bool resolveEntryPoints() override;
    ProcessLookup processForPID(std::int32_t pid) override;
    std::int32_t setFrontProcessWithOptions(const ProcessSerialNumber& psn, std::uint32_t windowID,
                                            std::uint32_t options) override;
    std::int32_t postEventRecordTo(const ProcessSerialNumber& psn, const EventRecord& record) override;

    void setAvailable(bool available) { available_ = available; }
    // Makes the pid a running process; answers its serial number.
    ProcessSerialNumber addProcess(std::int32_t pid);
    void refuseFront(std::int32_t status) { frontStatus_ = status; }
    void answerPosts(std::int32_t status) { postStatus_ = status; }

    std::size_t resolveCalls = 0;
    std::vector<std::int32_t> lookups;
    std::vector<FrontCall> frontCalls;
    std::vector<Post> posts;

private:
    bool available_ = true;
    std::map<std::int32_t, ProcessSerialNumber> processes_;
    std::int32_t frontStatus_ = 0;
    std::int32_t postStatus_ = 0;
    std::uint32_t nextLow_ = 1;
};

} // namespace quillmar
