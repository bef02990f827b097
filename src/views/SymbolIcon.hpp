#pragma once

// Icons by the symbol names the system uses ("MenuBarIcon", "gear", …): our SVGs where the repository
// has one, else the desktop theme's icon of the same meaning, else an empty icon. Our one-grey symbols
// take the highlighted text's colour where they are drawn selected, as the text beside them does.

#include <QIcon>

#include <string_view>

namespace quillmar {

QIcon symbolIcon(std::string_view name);

// The tray icon; drawn here when its SVG cannot be rendered (no SVG support installed), because a
// tray item without an image is not shown at all.
QIcon trayIcon();

} // namespace quillmar
