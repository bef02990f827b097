#pragma once

// Looks up the user-visible text for one of the system's own English texts, used as the key.
// The base class is the English: it answers the key itself, which is also what a real localizer
// answers for a key it does not know, except that a text with a word that follows a count gives that
// word's forms ("%lld %{window|windows}", see TextFormat), so one window is not "1 windows".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace quillmar {

class Localizer {
public:
    Localizer() = default;
    // `locale` as userLocale() reads it from the environment.
    explicit Localizer(std::string locale) : locale_(std::move(locale)) {}
    virtual ~Localizer() = default;
    virtual std::string text(std::string_view key) const;
    // The text of a key with counts in it ("%lld windows"), the counts filled in and each word in the form
    // its count takes in the language.
    std::string counted(std::string_view key, std::initializer_list<std::int64_t> counts) const;
    // Which of a word's forms a count takes; the base class's is English.
    virtual std::size_t pluralForm(std::int64_t count) const;
    // The user's locale name ("tr_TR", "de-DE", …), for comparing text the way the user reads it;
    // empty for the language-neutral rules.
    virtual std::string locale() const { return locale_; }

private:
    std::string locale_;
};

// The locale the user compares text in, read as the C library reads the collation category: the
// first of LC_ALL, LC_COLLATE and LANG that is set and not empty. "C" and "POSIX" (and nothing set)
// are the language-neutral rules: empty. `variable` answers an environment variable's value or null.
std::string userLocale(const std::function<const char*(const char* name)>& variable);

} // namespace quillmar
