#pragma once

// Fills the numbers into a localized text. Texts mark them "%lld", in order, or "%1$lld", "%2$lld"…
// where a translation reorders them; "%%" is a percent sign and any other "%" is kept as it stands.
//
// A word that depends on a count is written as a choice of its forms: "%{window|windows}" takes the form
// of the number filled in last (the first number before any), "%2${…|…}" that of the second. The plural
// rule says which form a count takes, counting from 0; a form the text does not give is its last one.
//
//     withNumbers("%lld %{window|windows}", {1}, englishPluralForm) == "1 window"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quillmar {

// Which of a word's forms a count takes in a language.
using PluralRule = std::function<std::size_t(std::int64_t count)>;

// English: the first form for one, the second for every other count.
std::size_t englishPluralForm(std::int64_t count);

std::string withNumbers(std::string_view pattern, std::initializer_list<std::int64_t> numbers,
                        const PluralRule& rule = englishPluralForm);

} // namespace quillmar
