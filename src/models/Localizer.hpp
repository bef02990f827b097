#pragma once

// Looks up the user-visible text for one of the system's own English texts, used as the key.
// The base class has no translations and answers the key itself, which is also what a real
// localizer answers for a key it does not know.

#include <string>
#include <string_view>

namespace quillmar {

class Localizer {
public:
    virtual ~Localizer() = default;
    virtual std::string text(std::string_view key) const { return std::string(key); }
    // The user's locale name ("tr_TR", "de-DE", …), for comparing text the way the user reads it;
    // empty for the language-neutral rules.
    virtual std::string locale() const { return {}; }
};

} // namespace quillmar
