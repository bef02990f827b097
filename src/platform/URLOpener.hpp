#pragma once

// Opens an address with the desktop's handler (a settings page, a web page).

#include <string_view>

namespace quillmar {

class URLOpener {
public:
    virtual ~URLOpener() = default;
    // True when a handler accepted the address.
    virtual bool open(std::string_view url) = 0;
};

} // namespace quillmar
