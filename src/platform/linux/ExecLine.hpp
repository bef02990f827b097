#pragma once

// The command line of a desktop entry ("Exec") read as an argument vector, by the desktop-entry rules
// and never by a shell's: arguments separated by spaces, a whole argument optionally in double quotes
// (inside which only \" \` \$ and \\ are escapes), "%%" for a literal '%', and field codes (%f, %U, %i,
// …) dropped, since we open applications without files. Anything a shell would read differently is
// refused rather than guessed at.
//
// The value given is the key's text after the file's own escapes (\s, \n, \t, \r, \\) were undone.

#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

enum class ExecRefusal {
    none,
    emptyProgram,        // nothing to run, or an empty first argument
    equalsInProgram,     // "FOO=1 app": a shell's variable assignment
    unbalancedQuote,     // a quote that is never closed
    quoteInsideArgument, // a quote that does not enclose a whole argument
    reservedCharacter,   // a character a shell would act on, outside quotes
    badEscape,           // a backslash inside quotes before a character that needs none
    unknownFieldCode,    // '%' followed by anything but a field code or '%'
    fieldCodeInQuotes,   // its expansion there is undefined
};

struct ExecLine {
    std::vector<std::string> arguments; // empty when refused
    ExecRefusal refusal = ExecRefusal::none;

    static ExecLine split(std::string_view value);
    // The command line that splits back into `arguments`: an argument that holds a space or a
    // character a shell would act on is quoted, and every '%' is doubled.
    static std::string join(const std::vector<std::string>& arguments);
};

// A short English reason for the log.
std::string_view describe(ExecRefusal refusal);

} // namespace quillmar
