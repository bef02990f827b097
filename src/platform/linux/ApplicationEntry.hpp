#pragma once

// Whether a desktop entry is an application we may start, and as what. Pure: whether a program is
// installed is asked of the caller.

#include "platform/InstalledApplications.hpp"
#include "platform/linux/DesktopEntry.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillmar {

// True when the named program (a path, or a name to look up in PATH) is installed and executable.
using ProgramTest = std::function<bool(std::string_view program)>;

struct ApplicationVerdict {
    std::optional<InstalledApplication> application;
    std::string refusal; // why there is none, for the log
};

// Left out: another type than "Application", Hidden, Terminal, a TryExec program that is not
// installed, and a missing or refused Exec.
ApplicationVerdict applicationEntry(const DesktopEntry& entry, std::string id, std::filesystem::path path,
                                    const ProgramTest& installed);

} // namespace quillmar
