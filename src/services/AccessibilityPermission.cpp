/*
 * Hands one fixed macOS settings URL to the opener that the caller supplies.
 */
#include "services/AccessibilityPermission.hpp"

namespace quillmar::AccessibilityPermission {

void openSettings(URLOpener& opener) {
    opener.open("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
}

} // namespace quillmar::AccessibilityPermission
