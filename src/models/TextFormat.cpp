#include "models/TextFormat.hpp"

#include <cstddef>
#include <vector>

namespace quillmar {

std::string withNumbers(std::string_view pattern, std::initializer_list<std::int64_t> numbers) {
    const std::vector<std::int64_t> values(numbers);
    constexpr std::string_view length = "lld";
    std::string text;
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] != '%') {
            text += pattern[i++];
            continue;
        }
        if (pattern.substr(i, 2) == "%%") {
            text += '%';
            i += 2;
            continue;
        }
        // "%lld" takes the next number; "%N$lld" the Nth.
        std::size_t j = i + 1;
        std::size_t position = 0;
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && position < 100)
            position = position * 10 + static_cast<std::size_t>(pattern[j++] - '0');
        const bool positional = position > 0 && j < pattern.size() && pattern[j] == '$';
        if (positional)
            ++j;
        else if (j != i + 1) {
            text += pattern[i++];
            continue;
        }
        if (pattern.substr(j, length.size()) != length) {
            text += pattern[i++];
            continue;
        }
        const std::size_t index = positional ? position - 1 : next++;
        if (index < values.size())
            text += std::to_string(values[index]);
        i = j + length.size();
    }
    return text;
}

} // namespace quillmar
