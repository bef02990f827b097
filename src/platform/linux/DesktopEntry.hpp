#pragma once

// The keys of a desktop entry file that decide whether and how an application is started, read from
// the file's text (no file access here). Only the "[Desktop Entry]" group counts; other groups (such
// as an application's extra actions) carry commands of their own that are never ours to run.

#include <optional>
#include <string>
#include <string_view>

namespace quillmar {

struct DesktopEntry {
    std::string type;
    std::string name;                          // the untranslated name
    std::optional<std::string> exec;           // escapes undone; see ExecLine
    std::optional<std::string> tryExec;        // a program whose absence means "not installed"
    std::optional<std::string> startupWMClass; // the window class the application's windows report
    bool hidden = false;                       // deleted by the user or the administrator
    bool terminal = false;                     // must run inside a terminal
    std::optional<std::string> icon{};         // a theme icon name or an absolute path

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;

    // None when the text has no "[Desktop Entry]" group.
    static std::optional<DesktopEntry> parse(std::string_view text);
};

// A string value with the file's escapes undone: \s, \n, \t, \r and \\. Any other backslash stays as
// written, so a command line's own quoting escapes (\" and friends) reach ExecLine untouched.
std::string unescapeValue(std::string_view value);
// The inverse, for writing a value: backslashes, line breaks, tabs and carriage returns escaped.
std::string escapeValue(std::string_view value);

} // namespace quillmar
