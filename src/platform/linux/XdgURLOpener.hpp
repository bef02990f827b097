#pragma once

// Opens web and file addresses with the desktop's handler: `xdg-open` started with an argument
// vector, no shell. Any other scheme (a command, a settings page of another platform) is refused.

#include "platform/URLOpener.hpp"
#include "platform/linux/ChildReaper.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

class XdgURLOpener final : public URLOpener {
public:
    explicit XdgURLOpener(ChildReaper& reaper) : reaper_(reaper) {}

    // Whether the address is one this opener hands on: http, https or file, case-insensitive.
    static bool accepts(std::string_view url);
    // The command line that opens it.
    static std::vector<std::string> command(std::string_view url);

    bool open(std::string_view url) override;

private:
    ChildReaper& reaper_;
};

} // namespace quillmar
