#pragma once

// The applications installed on the machine, found by the identifier the window system reports for their
// windows, and starting one of them.
//
// An implementation must:
// - answer applicationFor(identifier) only with an entry whose window-class name equals the identifier
//   exactly, else whose entry id does; never take the identifier as a path or a command line;
// - leave out entries that say they are deleted, that must run in a terminal, or whose program is not
//   installed, and entries whose command line cannot be read safely;
// - open an entry by its argument vector, never through a shell, and without asking for the new
//   application to be brought to the front;
// - call the completion exactly once, on a later turn of the loop (never inside openApplication), with the
//   started process or the reason it did not start;
// - answer findApplication as applicationFor would, exactly once, on a later turn, without holding the
//   loop for long on any turn however many or large the entries are;
// - not leave finished processes behind as zombies, and never block the loop while waiting for them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

struct InstalledApplication {
    std::string id; // the entry's id ("org.example.Editor"), without a file extension
    std::string name;
    std::vector<std::string> arguments; // the program first; never empty
    std::filesystem::path path;         // the file the entry was read from
    std::string icon{};                 // a theme icon name or an absolute path; empty when none

    friend bool operator==(const InstalledApplication&, const InstalledApplication&) = default;
};

// What opening an application reports: the started process, or why it did not start.
struct LaunchResult {
    std::optional<std::int32_t> pid; // set when the process started
    std::string error;               // set when it did not

    friend bool operator==(const LaunchResult&, const LaunchResult&) = default;
};

using LaunchCompletion = std::function<void(LaunchResult)>;
using LookupCompletion = std::function<void(std::optional<InstalledApplication>)>;

class InstalledApplications {
public:
    virtual ~InstalledApplications() = default;

    // The installed application for an identifier, or none when no usable entry names it. Reads every
    // entry it needs before it returns.
    virtual std::optional<InstalledApplication> applicationFor(std::string_view identifier) = 0;
    // The same answer, delivered on a later turn of the loop: for callers on the loop that can wait.
    virtual void findApplication(std::string identifier, LookupCompletion completion) = 0;

    // Starts the application without activating it; `completion` reports the outcome on a later turn.
    virtual void openApplication(const InstalledApplication& application, LaunchCompletion completion) = 0;
};

} // namespace quillmar
