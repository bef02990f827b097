#pragma once

// Looks up the user-visible text for one of the system's own English texts, used as the key.
// The base class has no translations and answers the key itself, which is also what a real
// localizer answers for a key it does not know.

#include <functional>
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
    virtual std::string text(std::string_view key) const { return std::string(key); }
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
