/*
 * Fills the marks of a pattern in one pass from left to right; inserted text is not scanned again,
 * so a "%@" inside an argument stays as it is.
 */
#include "models/TextArgument.hpp"

#include <cctype>
#include <vector>

namespace quillmar {

namespace {

// "%N$@" at the start of `rest`: the length of the mark and N, else a length of 0.
std::pair<std::size_t, std::size_t> positionalMark(std::string_view rest) {
    std::size_t i = 1;
    std::size_t number = 0;
    // Stops after three digits, which keeps the number at 999 or less.
    while (i < rest.size() && i < 4 && std::isdigit(static_cast<unsigned char>(rest[i]))) {
        number = number * 10 + static_cast<std::size_t>(rest[i] - '0');
        ++i;
    }
    if (i == 1 || number == 0 || !rest.substr(i).starts_with("$@"))
        return {0, 0};
    // For "%12$@" `i` ends at 3, giving length 5 and number 12.
    return {i + 2, number};
}

} // namespace

std::string withTexts(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
    const std::vector<std::string_view> given(arguments);
    std::string text;
    text.reserve(pattern.size());
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const std::string_view rest = pattern.substr(i);
        // Tested first, so "%%@" yields a literal "%@" and takes no argument.
        if (rest.starts_with("%%")) {
            text += '%';
            i += 2;
        } else if (rest.starts_with("%@") && next < given.size()) {
            text += given[next++];
            i += 2;
        } else if (const auto [length, number] = positionalMark(rest); length > 0 && number <= given.size()) {
            // Leaves `next` alone: with "a" and "b", "%2$@ %@" gives "b a".
            text += given[number - 1];
            i += length;
        } else {
            // A "%@" with no argument left also ends up here and stays visible.
            text += pattern[i++];
        }
    }
    return text;
}

std::string withText(std::string_view pattern, std::string_view argument) {
    return withTexts(pattern, {argument});
}

} // namespace quillmar
