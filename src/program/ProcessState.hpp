#pragma once

// What the kernel lists of another process's state, for messages that tell the user how to deal with it.

#include <optional>
#include <string_view>
#include <sys/types.h>

namespace quillmar {

// The state letter of a line of /proc/PID/stat ("R", "S", "T", …); none when the line has no such field.
// The command name before it is in parentheses and may itself hold parentheses and spaces.
std::optional<char> stateIn(std::string_view stat);

// Whether process `pid` is stopped, by a signal (T) or by a tracer (t): it runs nothing, and a signal
// other than SIGKILL or SIGCONT waits until it is resumed. False when it cannot be told.
bool isStopped(pid_t pid);

} // namespace quillmar
