#pragma once

// Application icons on X: the pixels a window publishes in `_NET_WM_ICON`, else the icon its desktop
// entry names (the views look a name up in the icon theme), else none. The entry is found by the
// window's class as launching finds it; what a class's entry names is remembered, since the switcher
// asks for every application each time it opens and the entries change only with installs.

#include "platform/AppIcons.hpp"
#include "platform/InstalledApplications.hpp"
#include "platform/x11/X11Desktop.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillmar {

// The icon nearest `size` × `size` among those of a `_NET_WM_ICON` value (width, height, then
// width × height pixels, repeated), the larger one on a tie; none when it holds no whole icon.
std::optional<AppIcon> nearestIcon(const std::vector<std::uint32_t>& property, int size);

class X11AppIcons final : public AppIcons {
public:
    // Icons of `_NET_WM_ICON` larger than this many pixels are not read.
    static constexpr std::uint32_t largestIcon = 1024 * 1024;

    explicit X11AppIcons(X11Desktop& desktop) : desktop_(desktop) {}

    // Where desktop entries are looked up; without one, only windows' own icons are found.
    void useInstalledApplications(InstalledApplications* installed) { installed_ = installed; }

    std::optional<AppIcon> icon(std::int32_t pid, int size) override;
    AppIcon genericIcon() override { return AppIcon{.name = "application-x-executable"}; }

private:
    std::optional<AppIcon> entryIcon(const std::string& className);

    X11Desktop& desktop_;
    InstalledApplications* installed_ = nullptr;
    // A class's entry icon name, empty when it has none.
    std::map<std::string, std::string> entryIcons_;
};

} // namespace quillmar
