#pragma once

// The attribute, value, action and notification names of the accessibility interface, spelled as
// the platform spells them, so the service and every backend agree on them.

#include <string_view>

namespace quillmar::AXName {

// Attributes of applications.
inline constexpr std::string_view windows = "AXWindows";
inline constexpr std::string_view focusedWindow = "AXFocusedWindow";
inline constexpr std::string_view mainWindow = "AXMainWindow";
inline constexpr std::string_view frontmost = "AXFrontmost";

// Attributes of windows and other elements.
inline constexpr std::string_view role = "AXRole";
inline constexpr std::string_view subrole = "AXSubrole";
inline constexpr std::string_view title = "AXTitle";
inline constexpr std::string_view identifier = "AXIdentifier";
inline constexpr std::string_view position = "AXPosition";
inline constexpr std::string_view size = "AXSize";
inline constexpr std::string_view minimized = "AXMinimized";
inline constexpr std::string_view fullScreen = "AXFullScreen";
inline constexpr std::string_view main = "AXMain";
inline constexpr std::string_view window = "AXWindow";
inline constexpr std::string_view parent = "AXParent";

// Role and subrole values.
inline constexpr std::string_view applicationRole = "AXApplication";
inline constexpr std::string_view windowRole = "AXWindow";
inline constexpr std::string_view sheetRole = "AXSheet";
inline constexpr std::string_view standardWindow = "AXStandardWindow";

// Actions.
inline constexpr std::string_view raise = "AXRaise";

// Notifications of applications.
inline constexpr std::string_view windowCreated = "AXWindowCreated";
inline constexpr std::string_view focusedWindowChanged = "AXFocusedWindowChanged";
inline constexpr std::string_view mainWindowChanged = "AXMainWindowChanged";

// Notifications of windows.
inline constexpr std::string_view elementDestroyed = "AXUIElementDestroyed";
inline constexpr std::string_view moved = "AXMoved";
inline constexpr std::string_view resized = "AXResized";
inline constexpr std::string_view windowMiniaturized = "AXWindowMiniaturized";
inline constexpr std::string_view windowDeminiaturized = "AXWindowDeminiaturized";
inline constexpr std::string_view titleChanged = "AXTitleChanged";

} // namespace quillmar::AXName
