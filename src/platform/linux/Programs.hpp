#pragma once

// Programs on this machine: whether one is installed, and starting one from an argument vector.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace quillmar {

// True when `program` is an executable regular file: the path itself when absolute, else the first
// match in the folders of `searchPath` (PATH's form; null means PATH's default, as for execvp).
bool isInstalledProgram(std::string_view program, const char* searchPath);

struct SpawnResult {
    pid_t pid = -1;
    int error = 0; // errno when the program did not start
};

// Starts the program (looked up in PATH when it names no folder) with these arguments, directly, with no
// shell. The child reads /dev/null, keeps our stdout and stderr, starts a session of its own (closing
// our terminal does not end it) and has every signal at its default and unblocked, whatever this
// process does with them. The caller must reap it.
SpawnResult spawnProgram(const std::vector<std::string>& arguments);

} // namespace quillmar
