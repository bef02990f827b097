#pragma once

// Running applications as X shows them: the processes that own managed windows, named by their
// windows' class. X has no registry of applications, so one without windows is not listed, and none
// is ever hidden (there is no such state apart from minimized windows).

#include "platform/SystemWorkspace.hpp"
#include "platform/x11/X11Desktop.hpp"

namespace quillmar {

class X11SystemWorkspace final : public SystemWorkspace {
public:
    explicit X11SystemWorkspace(X11Desktop& desktop);

    std::vector<RunningApplication> runningApplications() override;
    std::optional<std::int32_t> frontmostApplication() override;
    std::int32_t currentProcessIdentifier() override;

private:
    X11Desktop& desktop_;
    // Asked for every application of every refresh; a process keeps its id.
    const std::int32_t pid_;
};

} // namespace quillmar
