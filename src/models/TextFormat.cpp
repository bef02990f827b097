/*
 * Copies a pattern from left to right into a new string, putting a number or a word form in place
 * of each mark. Only the pattern is scanned, so inserted text is never read for marks. Order
 * matters for choices: each number mark records its index, and a later choice without a position
 * reads it.
 */
#include "models/TextFormat.hpp"

#include <cstddef>
#include <vector>

namespace quillmar {

namespace {

// The forms of a choice "{a|b|…}" at the start of `rest`, and the choice's length; a length of 0 when
// `rest` holds no closed choice.
std::pair<std::vector<std::string_view>, std::size_t> choiceAt(std::string_view rest) {
    if (rest.empty() || rest.front() != '{')
        return {{}, 0};
    // The first closing brace ends the choice, so choices cannot nest. In "{window|windows}" it
    // stands at 15, giving a length of 16.
    const std::size_t close = rest.find('}');
    if (close == std::string_view::npos)
        return {{}, 0};
    std::vector<std::string_view> forms;
    std::string_view inside = rest.substr(1, close - 1);
    for (std::size_t bar = inside.find('|'); bar != std::string_view::npos; bar = inside.find('|')) {
        forms.push_back(inside.substr(0, bar));
        inside.remove_prefix(bar + 1);
    }
    // The rest after the last bar is a form even when empty, so a closed choice has at least one
    // and forms.back() is valid.
    forms.push_back(inside);
    return {std::move(forms), close + 1};
}

} // namespace

std::size_t englishPluralForm(std::int64_t count) {
    return count == 1 ? 0 : 1;
}

std::string withNumbers(std::string_view pattern, std::initializer_list<std::int64_t> numbers,
                        const PluralRule& rule) {
    const std::vector<std::int64_t> values(numbers);
    constexpr std::string_view length = "lld";
    std::string text;
    std::size_t next = 0;
    // The number a choice without a position follows.
    std::size_t last = 0;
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
        // "%lld" takes the next number; "%N$lld" the Nth; "%{…}" and "%N${…}" choose a form.
        std::size_t j = i + 1;
        std::size_t position = 0;
        // The bound keeps a long run of digits from overflowing: position ends at 999 at most.
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && position < 100)
            position = position * 10 + static_cast<std::size_t>(pattern[j++] - '0');
        const bool positional = position > 0 && j < pattern.size() && pattern[j] == '$';
        if (positional)
            ++j;
        else if (j != i + 1) {
            text += pattern[i++];
            continue;
        }
        if (const auto [forms, size] = choiceAt(pattern.substr(j)); size > 0) {
            const std::size_t index = positional ? position - 1 : last;
            if (index < values.size() && rule) {
                const std::size_t form = rule(values[index]);
                text += forms[form < forms.size() ? form : forms.size() - 1];
            } else {
                text += forms.back();
            }
            i = j + size;
            continue;
        }
        if (pattern.substr(j, length.size()) != length) {
            text += pattern[i++];
            continue;
        }
        // A positional mark leaves next alone. A missing number adds no text but still sets last,
        // so a choice following it takes its last form.
        const std::size_t index = positional ? position - 1 : next++;
        last = index;
        if (index < values.size())
            text += std::to_string(values[index]);
        i = j + length.size();
    }
    return text;
}

} // namespace quillmar
