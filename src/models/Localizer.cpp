#include "models/Localizer.hpp"

namespace quillmar {

std::string userLocale(const std::function<const char*(const char* name)>& variable) {
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = variable(name);
        if (value == nullptr || *value == '\0')
            continue;
        const std::string_view locale(value);
        // "C.UTF-8" too: the neutral rules in another encoding.
        const std::string_view language = locale.substr(0, locale.find_first_of(".@"));
        if (language == "C" || language == "POSIX")
            return {};
        return std::string(locale);
    }
    return {};
}

} // namespace quillmar
