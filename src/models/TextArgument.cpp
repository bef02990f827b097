#include "models/TextArgument.hpp"

namespace quillmar {

std::string withText(std::string_view pattern, std::string_view argument) {
    std::string text;
    text.reserve(pattern.size() + argument.size());
    std::size_t i = 0;
    while (i < pattern.size()) {
        const std::string_view rest = pattern.substr(i);
        if (rest.starts_with("%%")) {
            text += '%';
            i += 2;
        } else if (rest.starts_with("%@")) {
            text += argument;
            i += 2;
        } else if (rest.starts_with("%1$@")) {
            text += argument;
            i += 4;
        } else {
            text += pattern[i++];
        }
    }
    return text;
}

} // namespace quillmar
