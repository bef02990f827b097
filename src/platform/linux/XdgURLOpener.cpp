/*
 * Screens an address by its scheme and characters, starts the desktop's handler for it as a child
 * process and leaves that child to the reaper.
 */
#include "platform/linux/XdgURLOpener.hpp"

#include "platform/linux/Programs.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace quillmar {

bool XdgURLOpener::accepts(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 3> allowed{"http", "https", "file"};
    if (std::find(allowed.begin(), allowed.end(), scheme) == allowed.end())
        return false;
    // Control characters never belong in an address and could split it for a handler that reads lines.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

std::vector<std::string> XdgURLOpener::command(std::string_view url) {
    return {"xdg-open", std::string(url)};
}

bool XdgURLOpener::open(std::string_view url) {
    if (!accepts(url))
        return false;
    const SpawnResult started = spawnProgram(command(url));
    if (started.pid <= 0)
        return false;
    // spawnProgram leaves reaping to its caller. True therefore means that the handler started,
    // not that it showed the address.
    reaper_.watch(started.pid);
    return true;
}

} // namespace quillmar
