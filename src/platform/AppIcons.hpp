#pragma once

// Icons of running applications, for showing them beside their names.
//
// What an implementation must do:
// - icon: the icon of the running application with that pid, in the size nearest `size` × `size`
//   pixels among those the application offers (on a tie the larger one); none when no running
//   application has that pid or it has no icon of its own. X11: `_NET_WM_ICON` of the process's
//   front-most managed window as pixels; without one, the `Icon` key of the desktop entry found for
//   the application's identifier (as launching finds it: `StartupWMClass`, else the desktop-file
//   id) as a name; read synchronously without waiting on another client's answer;
// - genericIcon: the desktop's icon for an application in general (X11: the theme icon
//   "application-x-executable").
// Both are read on the main loop; neither fails.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

// An image the application supplies, or the name of one the desktop supplies.
struct AppIcon {
    // Row by row from the top, one 0xAARRGGBB word per pixel, not premultiplied; empty for a named icon.
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels{};
    // Otherwise: an icon of the desktop's icon theme by name, or the absolute path of an image file.
    std::string name{};

    friend bool operator==(const AppIcon&, const AppIcon&) = default;
};

class AppIcons {
public:
    virtual ~AppIcons() = default;

    virtual std::optional<AppIcon> icon(std::int32_t pid, int size) = 0;
    virtual AppIcon genericIcon() = 0;
};

} // namespace quillmar
