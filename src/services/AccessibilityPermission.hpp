#pragma once

// Where the user grants this program access to other applications' windows.

#include "platform/URLOpener.hpp"

namespace quillmar::AccessibilityPermission {

// Opens the accessibility privacy page of the system settings; the answer is ignored.
void openSettings(URLOpener& opener);

} // namespace quillmar::AccessibilityPermission
