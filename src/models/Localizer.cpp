/*
 * Looks up display text by its English key, fills counts into it, and reads the user's locale from
 * the environment. The path through counted() calls text() for the wording and hands pluralForm()
 * to withNumbers as a callback; both are virtual, so a derived class can change wording and plural
 * rule without touching counted().
 */
#include "models/Localizer.hpp"

#include "models/TextFormat.hpp"

#include <array>

namespace quillmar {

namespace {

// The English of the texts whose words follow a count; every other text is its own key.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> englishCounts{{
    {"%lld windows", "%lld %{window|windows}"},
    {"%lld windows aligned in the stack.", "%lld %{window|windows} aligned in the stack."},
    {"%lld windows placed.", "%lld %{window|windows} placed."},
    {"Changed %lld windows. %lld of %lld reached the requested frame.",
     "Changed %lld %{window|windows}. %lld of %lld reached the requested frame."},
    {"%lld saved windows · %lld displays", "%lld saved %{window|windows} · %lld %{display|displays}"},
}};

} // namespace

// A count key comes back with its forms still unfilled, such as "%lld %{window|windows}".
std::string Localizer::text(std::string_view key) const {
    for (const auto& [english, forms] : englishCounts)
        if (english == key)
            return std::string(forms);
    return std::string(key);
}

std::string Localizer::counted(std::string_view key, std::initializer_list<std::int64_t> counts) const {
    return withNumbers(text(key), counts, [this](std::int64_t count) { return pluralForm(count); });
}

std::size_t Localizer::pluralForm(std::int64_t count) const {
    return englishPluralForm(count);
}

std::string userLocale(const std::function<const char*(const char* name)>& variable) {
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = variable(name);
        if (value == nullptr || *value == '\0')
            continue;
        const std::string_view locale(value);
        // "C.UTF-8" too: the neutral rules in another encoding.
        const std::string_view language = locale.substr(0, locale.find_first_of(".@"));
        // A neutral name ends the search: LC_ALL=C with LANG=de_DE.UTF-8 gives the empty string.
        if (language == "C" || language == "POSIX")
            return {};
        // The encoding was cut off for the test alone; the result keeps it, as in "de_DE.UTF-8".
        return std::string(locale);
    }
    return {};
}

} // namespace quillmar
